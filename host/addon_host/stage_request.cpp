#include "host/addon_host/stage_request.h"

#include "core/common/guid.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/dto/backup_stages.h"

namespace Host {
namespace {

using Drel::Dto::ApplicationOptions;

// The new property has no "Nil" mark, so it counts as present.
template <class T>
void Set(Por::Construction::Unit& object, const Por::Name& key, const T& value) {
  Por::Construction::UnitFactory& units = Por::GetDefaultUnitFactory();
  if constexpr (Por::DataType<T>) {
    Por::Util::AddProperty(object, key, units.Create(value), units);
  } else {
    Por::Util::AddProperty(object, key, Por::Serialization::SerializeToUnit(value, units), units);
  }
}

// A nested object that is about to be filled in.
Por::Construction::Unit& Open(Por::Construction::Unit& object, const Por::Name& key) {
  Por::UnmarkNil(object, key);
  Por::Construction::Property* property = Por::Util::FindProperty(object, key);
  Por::Util::CheckPropertyValidity(property, key);
  return property->Unit();
}

std::map<std::string, ApplicationOptions> BuildOptions(const BackupPlan& plan) {
  std::map<std::string, ApplicationOptions> all_options;
  for (const auto& [application, properties] : plan.options) {
    const auto options = ApplicationOptions::CreateDefault(Por::GetDefaultUnitFactory());
    for (const auto& [key, value] : properties) {
      Set(Open(options.Branch(), "Specific"), Por::Name(key), value);
    }
    all_options.emplace(application, options);
  }
  return all_options;
}

}  // namespace

Tol::CommandFactory& GetStageFactory(Agent& agent, const Stage& stage) {
  Common::Guid command_id;
  Common::ParseGuid(command_id, stage.command_id);
  return agent.GetFactory(command_id);
}

std::shared_ptr<Por::Construction::Unit> BuildArgument(const Tol::CommandFactory& factory,
                                                       const BackupPlan& plan) {
  auto argument = factory.BuildDefaultArgument();
  if (plan.metadata_path && Por::Util::FindProperty(*argument, "MetadataPath")) {
    Set(*argument, "MetadataPath", *plan.metadata_path);
  }
  if (!plan.groups.empty()) Set(*argument, "ApplicationGroups", plan.groups);
  if (!plan.exclusion_masks.empty() || !plan.inclusion_masks.empty()) {
    Set(*argument, "Exclusions",
        ConfigurationManagement::ExclusionsInfo{.ExclusionMasks = plan.exclusion_masks,
                                                .InclusionMasks = plan.inclusion_masks});
  }
  if (!plan.applications.empty()) {
    Set(Open(*argument, "ApplicationOptions"), "Applications", plan.applications);
  }
  if (!plan.options.empty()) {
    Set(Open(*argument, "ApplicationOptions"), "ApplicationOptions", BuildOptions(plan));
  }
  return argument;
}

}  // namespace Host
