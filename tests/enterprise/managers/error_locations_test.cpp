// The stages' errors reach the agent's results and logs with the locations that it knows.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file/unix/posix_dir.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/dto/application_protection.h"
#include "enterprise/dto/exclusions_info.h"
#include "enterprise/managers/app_backup/guest/dir_archive.h"
#include "enterprise/managers/app_backup/guest/snapshot_service.h"
#include "enterprise/managers/qado/guest/commands/tracing_progress_control.h"
#include "enterprise/managers/qado/guest/topology/topology_factory.h"
#include "local_addons.h"
#include "support/error_sites.h"
#include "support/errors.h"
#include "support/files.h"
#include "support/trace_recorder.h"

namespace AppAware {
namespace {

namespace fs = std::filesystem;
using Testing::ErrorOf;

constexpr char kArchive[] = "enterprise/managers/app_backup/guest/dir_archive";

Common::Error MissingGroup() {
  const Testing::LocalAddons addons;
  auto& units = Por::GetDefaultUnitFactory();
  auto protection = Drel::Dto::ApplicationProtectionParameters::CreateDefault(units);
  Por::Util::AddProperty(protection.Branch(), "Applications",
                         Por::Serialization::SerializeToUnit(std::vector<std::string>{}, units),
                         units);
  const ConfigurationManagement::ExclusionsInfo exclusions;
  return ErrorOf(
      [&] { CreateSnapshotService()->GetSnapshot({}, {"x"}, protection, exclusions, nullptr); });
}

Common::Error TracedFailureOfAGroup() {
  const Testing::TraceRecorder traces;
  TracingProgressControl().OnGroupProcessed("g", Testing::MakeError(7));
  for (const auto& entry : traces.Entries()) {
    if (entry.error) return entry.error;
  }
  return {};
}

TEST(StageErrors, KeepTheirFixedLocations) {
  const Testing::TempDir temp;
  const fs::path dir = temp / "archive";
  fs::create_directory(dir);
  Testing::WriteFile(dir / "meta_info.xml",
                     R"(<r><application application_id="a"><file id="s" name="gone"/>
                        </application></r>)");
  const auto storage = CreateDirectoryArchive(std::make_unique<posix_dir>(dir));
  const Common::Error absent = ErrorOf([&] { storage->GetArchive("a")->OpenStream("t", true); });
  const Common::Error gone = ErrorOf([&] { storage->GetReadOnlyArchive("a")->GetStream("s"); });
  fs::remove_all(dir);
  const Common::Error unsaved = ErrorOf([&] { storage->Flush(); });

  const auto groups = MakeFileGroupCollection({}, {});
  groups->GetNewGroup("g");

  Testing::ExpectErrorSites({
      {MissingGroup(), 0x02140001, "enterprise/managers/app_backup/guest/snapshot_service",
       "GetSnapshot", 309},
      {absent, 0x02140005, kArchive, "OpenStream", 317},
      {absent.SubError(), 0x00040011, kArchive, "OpenStream", 309},
      {gone, 0x02140005, kArchive, "GetStream", 220},
      {unsaved, 0x02140004, kArchive, "Flush", 324},
      {ErrorOf([&] { groups->GetNewGroup("g"); }), 0x02240036,
       "enterprise/managers/qado/guest/topology/topology_factory", "GetNewGroup", 367},
      {TracedFailureOfAGroup(), 0x0214001A, "enterprise/managers/qado/guest/commands/prepare/addon",
       "OnGroupProcessed", 43},
  });
}

}  // namespace
}  // namespace AppAware
