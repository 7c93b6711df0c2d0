/*
 * Checks how drive letters map onto host folders: where each drive stands, how DOS paths become
 * host paths and back, and what a letter with no mapping gives. The mappings come from the
 * VORLANE_DRIVE_ variables and the current folder from the process's working directory, so a test
 * that changes either calls InitDrives again before its checks. This state belongs to the whole
 * process, which is why tests here rely on the fixture's TearDown to put it back.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "drive_fixture.h"

namespace fs = std::filesystem;

TEST_F(DriveD, WorkingDirectoryAtAMappedRootIsDriveRoot) {
  EXPECT_EQ(dos::CurrentDrive(), 'D');
  EXPECT_EQ(dos::CurrentFolder(), "D:\\");
  EXPECT_TRUE(dos::DriveExists('D'));
  EXPECT_TRUE(dos::DriveExists('d'));
}

TEST_F(DriveD, WorkingDirectoryBelowARootInDosForm) {
  tmp_.Mkdir("home/Ana Long Name");
  ASSERT_EQ(chdir((tmp_.Path() + "/home/Ana Long Name").c_str()), 0);
  dos::InitDrives();
  // The long part loses its blanks, is cut to six characters and gets a number: "Ana Long Name"
  // gives ANALON~1. "home" fits in eight characters and only goes to capitals.
  EXPECT_EQ(dos::CurrentFolder(), "D:\\HOME\\ANALON~1");
  // Drive C keeps the host root, so the same folder is also a C: path.
  auto onC = dos::DosPathOfHost("/tmp");
  ASSERT_TRUE(onC);
  EXPECT_EQ(*onC, "C:\\TMP");
  // Drive numbers count from A = 1, so 3 is C and 4 is D; 0 stands for the current drive.
  EXPECT_EQ(dos::CurrentFolderOf(3), "C:\\");
}

TEST_F(DriveD, DriveCIsTheHostRoot) {
  ASSERT_EQ(chdir("/"), 0);
  dos::InitDrives();
  EXPECT_EQ(dos::CurrentFolder(), "C:\\");
  EXPECT_EQ(dos::ChangeFolder("C:\\tmp"), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "C:\\TMP");
  EXPECT_GT(dos::DiskFree(3), 0);
  EXPECT_GT(dos::ClusterSize(0), 0u);
  auto host = dos::HostPath("C:/TMP");
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, "/tmp");
}

TEST_F(DriveD, UnmappedLetterDoesNotExist) {
  // The variable may come from the environment the tests run in, and the fixture clears only C, D
  // and E.
  unsetenv("VORLANE_DRIVE_Q");
  dos::InitDrives();
  EXPECT_FALSE(dos::DriveExists('Q'));
  // -1 keeps a missing drive apart from a full one, which has 0 bytes free.
  EXPECT_EQ(dos::DiskFree('Q' - 'A' + 1), -1);
  EXPECT_EQ(dos::ClusterSize('Q' - 'A' + 1), 0u);
  EXPECT_NE(dos::ChangeFolder("Q:\\"), dos::Ok);
  EXPECT_EQ(dos::CurrentFolderOf('Q' - 'A' + 1), "");
  EXPECT_FALSE(dos::HostPath("Q:\\X"));
  EXPECT_EQ(dos::CurrentFolder(), "D:\\");
  EXPECT_GT(dos::DiskFree(4), 0);
}

TEST_F(DriveD, ChangeFolderRelativeAbsoluteAndDots) {
  tmp_.Mkdir("hp/jeux/Very Long Folder");
  tmp_.Write("hp/file.txt", "x");
  EXPECT_EQ(dos::ChangeFolder("HP"), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\HP");
  EXPECT_EQ(dos::ChangeFolder("jeux\\verylo~1"), dos::Ok);  // host name in any case, then an alias
  EXPECT_EQ(dos::CurrentFolder(), "D:\\HP\\JEUX\\VERYLO~1");
  // Two levels up from D:\HP\JEUX\VERYLO~1 is D:\HP.
  EXPECT_EQ(dos::ChangeFolder("..\\.."), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\HP");
  EXPECT_EQ(dos::ChangeFolder("\\hp/Jeux/very long folder"), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\HP\\JEUX\\VERYLO~1");
  EXPECT_EQ(dos::ChangeFolder(""), dos::Ok);
  EXPECT_EQ(dos::ChangeFolder("."), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\HP\\JEUX\\VERYLO~1");
  // Failures change nothing.
  for (const char* bad : {"NOWHERE", "D:\\HP\\FILE.TXT", "D:\\..", "\\..\\HP"}) {
    // FILE.TXT exists but is no folder. Climbing above the root is an error, not a stay at the
    // root, even when the rest of the path exists, as in \..\HP.
    EXPECT_EQ(dos::ChangeFolder(bad), dos::PathNotFound) << bad;
    EXPECT_EQ(dos::CurrentFolder(), "D:\\HP\\JEUX\\VERYLO~1") << bad;
  }
  EXPECT_EQ(dos::ChangeFolder("\\"), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\");
}

// "/" first and no drive: a host path, on the drive whose mapping holds it.
TEST_F(DriveD, LeadingSlashIsAHostPath) {
  tmp_.Mkdir("hp48/Sub Folder");
  // The temporary folder lies under both C (the host root) and D; the longer mapping, D, gives the
  // drive.
  ASSERT_EQ(dos::ChangeFolder(tmp_.Path() + "/hp48/sub folder"), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\HP48\\SUBFOL~1");
  ASSERT_EQ(dos::ChangeFolder("/tmp"), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "C:\\TMP");
  EXPECT_EQ(dos::HostPath(tmp_.Path() + "/hp48/NEW.TXT").value_or(""), tmp_.Path() + "/hp48/NEW.TXT");
  // A backslash first stays the root of the current drive.
  ASSERT_EQ(dos::ChangeFolder("D:\\"), dos::Ok);
  EXPECT_EQ(dos::ChangeFolder("\\hp48"), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\HP48");
  // With C moved off the host root, no mapping holds /usr any more.
  setenv("VORLANE_DRIVE_C", tmp_.Path().c_str(), 1);
  dos::InitDrives();
  EXPECT_EQ(dos::ChangeFolder("/usr"), dos::PathNotFound);  // on no drive
  unsetenv("VORLANE_DRIVE_C");
}

TEST_F(DriveD, EachDriveKeepsItsFolder) {
  tmp_.Mkdir("hp");
  ASSERT_EQ(dos::ChangeFolder("D:\\HP"), dos::Ok);
  // Naming another drive also makes it the current one, while D stays in HP.
  ASSERT_EQ(dos::ChangeFolder("C:\\tmp"), dos::Ok);
  EXPECT_EQ(dos::CurrentDrive(), 'C');
  EXPECT_EQ(dos::CurrentFolderOf(4), "D:\\HP");
  // A relative path on another drive starts at that drive's folder.
  auto host = dos::HostPath("D:NEW.TXT");
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, tmp_.Path() + "/hp/NEW.TXT");
  // "D:" alone is the root of D, the form the program keeps roots in.
  ASSERT_EQ(dos::ChangeFolder("D:"), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\");
}

TEST_F(DriveD, HostPathAndBack) {
  tmp_.Write("Some Folder/prog.hp", "x");
  auto host = dos::HostPath("D:\\SOMEFO~1\\PROG.HP");
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, tmp_.Path() + "/Some Folder/prog.hp");
  // Only the last part may be missing: it keeps its spelling and loses its trailing blanks, but
  // the folder before it must exist.
  auto fresh = dos::HostPath("d:/somefo~1/NEW.TXT   ");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*fresh, tmp_.Path() + "/Some Folder/NEW.TXT");
  EXPECT_FALSE(dos::HostPath("D:\\MISSING\\X.TXT"));
  // The variable does not get in the way of the dos:: calls below, because a name before :: is
  // looked up only among namespaces, types and templates.
  auto dos = dos::DosPathOfHost(tmp_.Path() + "/Some Folder/./prog.hp");
  ASSERT_TRUE(dos);
  EXPECT_EQ(*dos, "D:\\SOMEFO~1\\PROG.HP");
  EXPECT_EQ(dos::DosPathOfHost(tmp_.Path()).value_or(""), "D:\\");
}

TEST_F(DriveD, LongestMappingWins) {
  tmp_.Mkdir("inner/deep");
  setenv("VORLANE_DRIVE_E", (tmp_.Path() + "/inner").c_str(), 1);
  ASSERT_EQ(chdir((tmp_.Path() + "/inner/deep").c_str()), 0);
  dos::InitDrives();
  // C, D and E all hold this folder. E has the longest mapping, so the answer is not
  // D:\INNER\DEEP.
  EXPECT_EQ(dos::CurrentFolder(), "E:\\DEEP");
  EXPECT_EQ(dos::DosPathOfHost(tmp_.Path() + "/inner").value_or(""), "E:\\");
  unsetenv("VORLANE_DRIVE_E");
}

TEST_F(DriveD, SymlinkedFolderCanBeEntered) {
  tmp_.Mkdir("real");
  tmp_.Write("real/a.txt", "x");
  fs::create_directory_symlink(tmp_.Path() + "/real", tmp_.Path() + "/link");
  ASSERT_EQ(dos::ChangeFolder("LINK"), dos::Ok);
  // The folder keeps the name of the link it was entered by, not D:\REAL.
  EXPECT_EQ(dos::CurrentFolder(), "D:\\LINK");
  dos::File f;
  EXPECT_EQ(dos::Open(f, "A.TXT", dos::Mode::Read), dos::Ok);
  EXPECT_EQ(dos::ChangeFolder(".."), dos::Ok);
  EXPECT_EQ(dos::CurrentFolder(), "D:\\");
}

TEST(DriveLetterOf, PrefixOrCurrentDrive) {
  EXPECT_EQ(dos::DriveLetterOf("d:\\HP"), 'D');
  EXPECT_EQ(dos::DriveLetterOf("C:"), 'C');
  // A host path has no drive prefix, so it gives the current drive; the mappings are not searched
  // here.
  EXPECT_EQ(dos::DriveLetterOf("/home/ana"), dos::CurrentDrive());
  EXPECT_EQ(dos::DriveLetterOf("\\"), dos::CurrentDrive());
  EXPECT_EQ(dos::DriveLetterOf(""), dos::CurrentDrive());
}
