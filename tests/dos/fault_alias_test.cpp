// A folder that the program knows by its alias (a long host name, seen as
// LONGFO~1) while other programs add entries beside it: the program's start
// folder in a busy /tmp. The path it took at start must keep leading to the
// same folder, or the files it writes there (HP48.INI, RU_Zedov, the scan
// list) go elsewhere or cannot be opened, and the return to the start
// folder at exit fails with code 8.
#include <unistd.h>

#include <climits>
#include <string>

#include "drive_fixture.h"

namespace {

std::string HostCwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

TEST_F(DriveD, AFolderKnownByItsAliasIsStillReachedAfterASiblingAppears) {
  tmp_.Mkdir("long folder name one/start");
  ASSERT_EQ(dos::ChangeFolder("D:\\long folder name one\\start"), dos::Ok);
  const std::string start = dos::CurrentFolder();
  const std::string host = HostCwd();
  ASSERT_NE(start.find('~'), std::string::npos) << start << " is not an alias path";

  // Another program makes a folder whose name sorts first: in a plain
  // recount it would take the smallest alias number.
  tmp_.Mkdir("long folder a/start");
  ASSERT_EQ(dos::ChangeFolder("D:\\"), dos::Ok);
  ASSERT_EQ(dos::ChangeFolder(start), dos::Ok) << start;
  EXPECT_EQ(HostCwd(), host) << start << " now leads elsewhere";

  dos::File f;
  ASSERT_EQ(dos::Create(f, start + "\\RU_Zedov"), dos::Ok);
  dos::Close(f);
  EXPECT_TRUE(tmp_.Exists("long folder name one/start/RU_Zedov")) << "written into another folder";
}

}  // namespace
