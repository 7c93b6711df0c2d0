// Whole-file replacement: the file a path leads to is replaced in one step,
// a link stays a link, the permission bits stay, and no other file of the
// folder is touched, whatever its name. A received file replaces its entry
// only once whole, and never through a link.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/exit.h"
#include "drive_fixture.h"

namespace fs = std::filesystem;

namespace {

class Replace : public DriveD {
 protected:
  // Writes text as the new content of path and commits it.
  int ReplaceWith(const std::string& path, const std::string& text) {
    dos::Replacement r;
    if (int e = dos::BeginReplace(r, path); e != dos::Ok) return e;
    uint32_t done = 0;
    if (int e = dos::Write(r.F, text.data(), static_cast<uint32_t>(text.size()), done); e != dos::Ok) return e;
    return dos::CommitReplace(r);
  }
  // Entries of a host folder, sorted.
  static std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
};

// The user's files beside the one replaced have the names a temporary file
// of such a program would take.
TEST_F(Replace, AFileIsReplacedWholeWithItsModeAndNothingBesideIt) {
  const std::string ini = tmp_.Write("HP48.INI", "old");
  chmod(ini.c_str(), 0640);
  tmp_.Write("HP48.$$$", "mine");
  tmp_.Write("RU_Zedov.$$$", "mine too");
  const auto before = Entries(tmp_.Path());
  ASSERT_EQ(ReplaceWith("D:\\HP48.INI", "new"), dos::Ok);
  EXPECT_EQ(tmp_.Read("HP48.INI"), "new");
  EXPECT_EQ(Mode(ini), 0640u);
  EXPECT_EQ(tmp_.Read("HP48.$$$"), "mine");
  EXPECT_EQ(tmp_.Read("RU_Zedov.$$$"), "mine too");
  EXPECT_EQ(Entries(tmp_.Path()), before) << "a file left behind or taken away";
}

TEST_F(Replace, ALinkStaysALinkAndItsTargetIsReplaced) {
  const std::string target = tmp_.Write("elsewhere/real.ini", "old");
  chmod(target.c_str(), 0600);
  ASSERT_EQ(symlink("elsewhere/real.ini", (tmp_.Path() + "/HP48.INI").c_str()), 0);
  ASSERT_EQ(symlink("HP48.INI", (tmp_.Path() + "/SECOND.INI").c_str()), 0);  // a link to the link
  ASSERT_EQ(ReplaceWith("D:\\SECOND.INI", "new"), dos::Ok);
  EXPECT_TRUE(fs::is_symlink(tmp_.Path() + "/HP48.INI"));
  EXPECT_TRUE(fs::is_symlink(tmp_.Path() + "/SECOND.INI"));
  EXPECT_EQ(tmp_.Read("elsewhere/real.ini"), "new");
  EXPECT_EQ(Mode(target), 0600u);
  EXPECT_EQ(Entries(tmp_.Path() + "/elsewhere"), std::vector<std::string>{"real.ini"});
}

TEST_F(Replace, ANewFileIsMadeAndWhatCannotBeReplacedIsLeft) {
  EXPECT_EQ(ReplaceWith("D:\\NEW.INI", "text"), dos::Ok);
  EXPECT_EQ(tmp_.Read("NEW.INI"), "text");

  tmp_.Mkdir("FOLDER");
  EXPECT_EQ(ReplaceWith("D:\\FOLDER", "x"), dos::AccessDenied);
  ASSERT_EQ(symlink("nowhere.ini", (tmp_.Path() + "/DANGLING.INI").c_str()), 0);
  EXPECT_EQ(ReplaceWith("D:\\DANGLING.INI", "x"), dos::AccessDenied);
  EXPECT_TRUE(fs::is_symlink(tmp_.Path() + "/DANGLING.INI"));
  EXPECT_FALSE(fs::exists(tmp_.Path() + "/nowhere.ini"));
}

// Abandoned, or cut short by the end of the program, a replacement leaves
// the old file and nothing else.
TEST_F(Replace, AReplacementNotCommittedLeavesNothing) {
  tmp_.Write("HP48.INI", "old");
  const auto before = Entries(tmp_.Path());
  uint32_t done = 0;
  {
    dos::Replacement r;
    ASSERT_EQ(dos::BeginReplace(r, "D:\\HP48.INI"), dos::Ok);
    dos::Write(r.F, "new", 3, done);
    dos::AbandonReplace(r);
  }
  EXPECT_EQ(Entries(tmp_.Path()), before);

  dos::Replacement r;
  ASSERT_EQ(dos::BeginReplace(r, "D:\\HP48.INI"), dos::Ok);
  dos::Write(r.F, "new", 3, done);
  EXPECT_NE(Entries(tmp_.Path()), before);
  base::RunExitHooks();  // a fatal error or a signal ends the program here
  EXPECT_EQ(Entries(tmp_.Path()), before);
  EXPECT_EQ(tmp_.Read("HP48.INI"), "old");
}

// A disk that fills up under the new content: nothing is replaced.
TEST_F(Replace, AFullDiskLeavesTheOldFile) {
  tmp_.Write("HP48.INI", "old content");
  const auto before = Entries(tmp_.Path());
  dos::SetWriteLimit(4);
  EXPECT_EQ(ReplaceWith("D:\\HP48.INI", "new content"), dos::DiskFull);
  dos::SetWriteLimit(-1);
  EXPECT_EQ(tmp_.Read("HP48.INI"), "old content");
  EXPECT_EQ(Entries(tmp_.Path()), before);
}

// A file received under a name from a peer: whole, it takes the place of
// the entry (its mode kept); cut short, the entry is as it was and nothing
// is left beside it.
TEST_F(Replace, AReceivedFileReplacesTheEntryOnlyWhenWhole) {
  const std::string good = tmp_.Write("OGB.LIB", std::string(3103, 'g'));
  chmod(good.c_str(), 0640);
  const auto before = Entries(tmp_.Path());
  uint32_t done = 0;
  {
    dos::Replacement r;
    ASSERT_EQ(dos::BeginReceive(r, "ogb.lib"), dos::Ok);
    dos::Write(r.F, "half", 4, done);
    EXPECT_EQ(tmp_.Read("OGB.LIB"), std::string(3103, 'g')) << "written into while it arrives";
  }  // the receive fails: the Replacement ends uncommitted
  EXPECT_EQ(tmp_.Read("OGB.LIB"), std::string(3103, 'g'));
  EXPECT_EQ(Entries(tmp_.Path()), before);

  dos::Replacement r;
  ASSERT_EQ(dos::BeginReceive(r, "OGB.LIB"), dos::Ok);
  dos::Write(r.F, "whole", 5, done);
  ASSERT_EQ(dos::CommitReplace(r), dos::Ok);
  EXPECT_EQ(tmp_.Read("OGB.LIB"), "whole");
  EXPECT_EQ(Mode(good), 0640u);
  EXPECT_EQ(Entries(tmp_.Path()), before);

  ASSERT_EQ(dos::BeginReceive(r, "NEW.BIN"), dos::Ok);
  base::RunExitHooks();  // a signal during the receive
  EXPECT_EQ(Entries(tmp_.Path()), before);
}

// What a peer's name may never replace or write through, and the names it
// may never give (the program's own temporary files among them).
TEST_F(Replace, AReceivedNameNeverWritesThroughALinkOrOverAnythingButAFile) {
  const std::string outside = tmp_.Write("elsewhere/real.txt", "kept");
  ASSERT_EQ(symlink(outside.c_str(), (tmp_.Path() + "/LINK.TXT").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (tmp_.Path() + "/DANGLING").c_str()), 0);
  ASSERT_EQ(mkfifo((tmp_.Path() + "/PIPE").c_str(), 0600), 0);
  tmp_.Mkdir("FOLDER");
  tmp_.Write(".vorlane-1-0-00000000.tmp", "another run's");
  tmp_.Write(".profile", "the user's");
  struct Case {
    const char* Name;
    int Expected;
  };
  for (const Case c :
       {Case{"LINK.TXT", dos::AccessDenied}, Case{"link.txt", dos::AccessDenied}, Case{"DANGLING", dos::AccessDenied},
        Case{"PIPE", dos::AccessDenied}, Case{"FOLDER", dos::AccessDenied},
        Case{".vorlane-1-0-00000000.tmp", dos::InvalidName}, Case{".profile", dos::InvalidName}}) {
    dos::Replacement r;
    EXPECT_EQ(dos::BeginReceive(r, c.Name), c.Expected) << c.Name;
    EXPECT_FALSE(r.F.IsOpen()) << c.Name;
  }
  EXPECT_EQ(tmp_.Read("elsewhere/real.txt"), "kept");
  EXPECT_EQ(tmp_.Read(".vorlane-1-0-00000000.tmp"), "another run's");

  // A link put in place of the entry while the file arrives is replaced
  // itself; what it points to is not touched.
  tmp_.Write("PLAIN.TXT", "old");
  dos::Replacement r;
  ASSERT_EQ(dos::BeginReceive(r, "PLAIN.TXT"), dos::Ok);
  ASSERT_EQ(unlink((tmp_.Path() + "/PLAIN.TXT").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (tmp_.Path() + "/PLAIN.TXT").c_str()), 0);
  uint32_t done = 0;
  dos::Write(r.F, "new", 3, done);
  ASSERT_EQ(dos::CommitReplace(r), dos::Ok);
  EXPECT_FALSE(fs::is_symlink(tmp_.Path() + "/PLAIN.TXT"));
  EXPECT_EQ(tmp_.Read("PLAIN.TXT"), "new");
  EXPECT_EQ(tmp_.Read("elsewhere/real.txt"), "kept");
}

}  // namespace
