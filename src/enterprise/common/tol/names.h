#pragma once

// The names by which the framework and the agent know queues, categories and records.
namespace Tol {

inline constexpr char kDefaultQueue[] = "default_queue";

namespace Category {
inline constexpr char16_t kBusiness[] = u"Business";
inline constexpr char16_t kInfrastructural[] = u"Infrastructural";
inline constexpr char16_t kSystem[] = u"System";
}  // namespace Category

namespace History {
inline constexpr char16_t kActivity[] = u"Tol::History::Plain::Activity";
inline constexpr char16_t kActivityOrigin[] = u"Tol::ActivityOrigin";
inline constexpr char16_t kUser[] = u"Core::User";
inline constexpr char16_t kActivityTimePeriod[] = u"Tol::ActivityTimePeriod";
inline constexpr char16_t kProgress[] = u"Core::Progress";
inline constexpr char16_t kActivityBottleneck[] = u"Tol::History::Plain::ActivityBottleneck";
inline constexpr char16_t kStringMap[] = u"StringMap";
inline constexpr char16_t kHistoryId[] = u"316E1DFB-0850-4BF9-91EB-6B80D368C870";
inline constexpr char16_t kLegacyActivity[] = u"LegacyActivity";
inline constexpr char16_t kUnitedCompletionResult[] = u"UnitedCompletionResult";
inline constexpr char16_t kReplicated[] = u"Replicated";
inline constexpr char16_t kInReboot[] = u"InReboot";
inline constexpr char16_t kDontRepair[] = u"DontRepair";
}  // namespace History

inline constexpr char16_t kTimeNowOffset[] = u"TimeNowOffset";
inline constexpr char16_t kCacheReadDisabled[] = u"CacheReadDisabled";
inline constexpr char16_t kChannelId[] = u"ChannelID";
inline constexpr char16_t kChannelCreation[] = u"ChannelCreation";
inline constexpr char16_t kChannelRemoval[] = u"ChannelRemoval";
inline constexpr char16_t kChannelError[] = u"ChannelError";
inline constexpr char16_t kRegistry[] = u"Registry";

}  // namespace Tol
