#include <gmock/gmock.h>

#include <vector>

#include "enterprise/managers/qado/guest/topology/topology_factory.h"
#include "support/errors.h"

namespace AppAware {
namespace {

using testing::ElementsAre;
using Texts = std::vector<Common::String>;

TEST(FileGroups, AreSelectedWholeByTheMasks) {
  const Texts db{u"/data/a.db"};
  const Texts log{u"/logs/a.log"};
  const struct {
    const char* what;
    Texts exclude, include, primary, secondary;
    bool accepted;
  } cases[] = {
      {"no masks", {}, {}, db, log, true},
      {"no masks, no paths", {}, {}, {}, {}, true},
      {"only the primary list is excluded", {u"*.db"}, {}, db, log, true},
      {"only the secondary list is excluded", {u"*.log"}, {}, db, log, true},
      {"one mask excludes both names", {u"a.*"}, {}, db, log, false},
      {"a mask for each list", {u"/data", u"/logs/*"}, {}, db, log, false},
      {"one path of a list is enough", {u"*.db"}, {}, {u"/x", u"/data/a.db"}, {}, false},
      {"an empty list counts as excluded", {u"nothing"}, {}, {}, {}, false},
      {"an empty list counts as included", {}, {u"nothing"}, {}, {}, true},
      {"only the primary list is included", {}, {u"*.db"}, db, log, false},
      {"both lists are included", {}, {u"*.(db|log)"}, db, log, true},
      {"exclusion wins", {u"a.*"}, {u"a.*"}, db, log, false},
      {"backslashes and case", {u"\\DATA\\*.Db"}, {}, db, {}, false},
      {"backslashes in a path", {u"c:/data"}, {}, {u"C:\\data\\a.db"}, {}, false},
      {"a star stays in its directory", {u"/*.db"}, {}, db, {}, true},
      {"a star skips hidden names", {u"*.db"}, {}, {u"/data/.a.db"}, {}, true},
      {"an empty mask excludes nothing", {u""}, {}, db, log, true},
      {"not even a group without paths", {u""}, {}, {}, {}, true},
      {"the masks beside an empty one hold", {u"", u"a.*"}, {}, db, log, false},
      {"an empty mask includes absolute paths", {}, {u""}, db, log, true},
      {"but no relative ones", {}, {u""}, {u"a.db"}, {}, false},
  };
  for (const auto& test : cases) {
    const auto groups = MakeFileGroupCollection(test.exclude, test.include);
    const auto group = groups->GetNewGroup("g");
    for (const auto& path : test.primary) group->AddPrimaryPath(path);
    for (const auto& path : test.secondary) group->AddSecondaryPath(path);
    EXPECT_EQ(groups->GetAcceptedGroupNames().contains("g"), test.accepted) << test.what;
  }
}

TEST(FileGroups, RefuseANameTwiceAndKeepTheFirst) {
  const auto groups = MakeFileGroupCollection({}, {u"kept"});
  groups->GetNewGroup("x")->AddPrimaryPath(u"/other");
  groups->GetNewGroup("b");
  groups->GetNewGroup("a");

  const auto error = Testing::ErrorOf([&] { groups->GetNewGroup("x"); });
  EXPECT_EQ(error.Code(), 0x02240036u);
  EXPECT_EQ(error.Message(),
            u"Cannot add metadata group 'x' because it already exists in the topology.");
  EXPECT_THAT(groups->GetAcceptedGroupNames(), ElementsAre("a", "b"));
}

TEST(FileGroups, FailWhenAPathsDirectoryCannotBeNamed) {
  const auto groups = MakeFileGroupCollection({u"*.db"}, {});
  groups->GetNewGroup("g")->AddPrimaryPath(u"/lone\xD800/a.db");
  EXPECT_EQ(Testing::ErrorOf([&] { groups->GetAcceptedGroupNames(); }).Code(), 0x40007u);
}

}  // namespace
}  // namespace AppAware
