// DOS files, folders and drives on the host file system.
//
// The program speaks DOS: drive letters, backslash paths, 8.3 names in
// capitals, directory searches with attribute masks. Drive C is the host
// root "/"; other letters (and C itself) are mapped by VORLANE_DRIVE_<L>
// environment variables. Host names that are not valid 8.3 names are seen
// through stable VFAT-like aliases (MYPROG~1.HP). Every look-up is
// case-insensitive and accepts the host name or its alias. "/" and "\" both
// separate components; a path that begins with "/" and has no drive letter
// is a host path ("/home/ana/hp48" is C:\HOME\ANA\HP48 when C is "/"), on
// the drive with the longest mapping it lies in. Only this layer touches the
// host file system.
//
// Results follow DOS: 0 is success, otherwise a DOS error code.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// DOS error codes returned by the calls below.
enum Error : int {
  Ok = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidDrive = 15,
  NoMoreFiles = 18,
  WriteFault = 29,
  ReadFault = 30,
  DiskFull = 39,      // a write that could not be done whole
  InvalidName = 123,  // a name that can never be a DOS file name
};

// File attributes.
enum Attribute : uint8_t {
  ReadOnly = 0x01,
  Hidden = 0x02,
  SystemFile = 0x04,
  VolumeId = 0x08,
  Directory = 0x10,
  Archive = 0x20,
  AnyFile = 0x3F,
};

// ---------------------------------------------------------------------------
// Drives and folders. Drive numbers: 0 the current drive, 1 A, 2 B, 3 C ...

// Re-reads the drive mapping from the environment and makes the drive and
// folder that contain the host working directory current (tests call it
// after changing VORLANE_DRIVE_* or the working directory).
void InitDrives();

char CurrentDrive();  // 'C'
bool DriveExists(char letter);
// The current folder of the current drive as DOS reports it: "C:\HP\JEUX";
// the root is "C:\".
std::string CurrentFolder();
// The current folder of a drive (0 current, 1 A ...), as above.
std::string CurrentFolderOf(int drive);
// Makes a folder current. A leading "X:" also makes drive X current; a
// relative path is taken from the drive's current folder; "." and ".." work.
// "X:" alone names the root of drive X (the program keeps roots in that
// form). An empty path changes nothing and succeeds.
int ChangeFolder(std::string_view path);

// Free bytes of a drive; -1 for a drive that does not exist.
int64_t DiskFree(int drive);
// Sectors per cluster times bytes per sector of a drive (the host file
// system's block size); 0 for a drive that does not exist.
uint32_t ClusterSize(int drive);

// The host path a DOS path names, resolving each existing component through
// the case-insensitive, alias-aware look-up. A last component that does not
// exist is kept as given (for creating it). nullopt when a folder on the way
// does not exist, or the drive is not mapped.
std::optional<std::string> HostPath(std::string_view dosPath);
// True when two DOS paths name the same existing folder of the host (also
// through two drive mappings or a linked folder).
bool SameFolder(std::string_view a, std::string_view b);
// Host path to DOS path on the longest mapping that contains it ("C:\HOME\ANA").
std::optional<std::string> DosPathOfHost(std::string_view hostPath);

// ---------------------------------------------------------------------------
// Directory search (find first / find next).
struct SearchRec {
  uint8_t Attr = 0;
  uint32_t Time = 0;  // DOS packed: date << 16 | time
  int32_t Size = 0;   // clamped to 2^31 - 1
  std::string Name;   // 8.3, capitals, CP437, with the dot when there is an extension
  std::string HostName;
  // Search state (dos/search.cpp): the folder's names and where the search is.
  struct State;
  State* Pending = nullptr;
  SearchRec() = default;
  SearchRec(const SearchRec&) = delete;
  SearchRec& operator=(const SearchRec&) = delete;
  ~SearchRec();
};

// pattern is a DOS path whose last component may hold * and ? ("C:\HP\*.*").
// Entries match when every attribute bit among Hidden, SystemFile and
// Directory that they carry is in attrMask (ordinary files always match).
// "." and ".." come first in every folder but a drive's root, then the
// entries in the byte order of their host names.
int FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec);
int FindNext(SearchRec& rec);
void FindClose(SearchRec& rec);

// The 8.3 names of the entries of a host folder, in listing order, as the
// search shows them: host name -> DOS name. Pure: the input is the list of
// host names of one folder.
struct NameMapping {
  std::string HostName;
  std::string DosName;
};
std::vector<NameMapping> MapFolderNames(const std::vector<std::string>& hostNames);
// True when name (already in capitals, CP437) is a valid 8.3 DOS name.
bool IsValid83(std::string_view name);
// A DOS name as DOS reads it: trailing blanks of base and extension and a
// final full stop removed ("README.   " -> "README").
std::string NormalizeDosName(std::string_view name);

// ---------------------------------------------------------------------------
// Files. A file has a record size (1 for files of bytes); counts and
// positions are in records.
enum class Mode { Read, ReadWrite };

struct File {
  int Fd = -1;
  uint32_t RecSize = 1;
  std::string HostName;  // host path of the open file
  // The position, in bytes. Reads and writes name it to the kernel
  // (pread/pwrite), so that a read buffer can stand in front of the file.
  uint64_t Pos = 0;
  // The read buffer (SetReadBuffer): Buf.size() bytes, of which BufLen,
  // from byte BufStart of the file, hold what the file holds there. Every
  // write through this File goes to the disk at once and into the buffer.
  std::vector<char> Buf;
  uint64_t BufStart = 0;
  uint64_t BufLen = 0;
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();  // closes
  bool IsOpen() const { return Fd >= 0; }
};

// Opens an existing file. The open never waits: a FIFO, a device or
// anything else that is not a regular file gives AccessDenied at once.
int Open(File& f, std::string_view dosPath, Mode mode, uint32_t recSize = 1);
// Creates a file, replacing an existing one of that name (the host entry the
// name maps to). A name that cannot be a DOS file name gives InvalidName and
// nothing is created.
int Create(File& f, std::string_view dosPath, uint32_t recSize = 1);
// Create for a name that came from outside (a serial peer): an existing
// entry is replaced only when it is a regular file itself (a symbolic link,
// even to a regular file, gives AccessDenied), and neither the new file nor
// the emptied one can be reached through a link that appears meanwhile.
int CreateNoFollow(File& f, std::string_view dosPath, uint32_t recSize = 1);
// What a name stands for, the entry itself and not what a link points to.
enum class EntryKind { None, File, Folder, Other };  // Other: a link, FIFO, device, socket
EntryKind KindOf(std::string_view dosPath);
void Close(File& f);
// Reads up to count records; done is the number of whole records read.
int Read(File& f, void* buffer, uint32_t count, uint32_t& done);
// Writes count records; a write that is not done whole gives DiskFull.
int Write(File& f, const void* buffer, uint32_t count, uint32_t& done);
int Seek(File& f, uint32_t record);
int FilePos(File& f, uint32_t& record);
int FileSize(File& f, uint32_t& records);  // whole records
int FileBytes(File& f, uint64_t& bytes);   // the size in bytes, past 4 GB too
int Truncate(File& f);                     // at the current position
int Sync(File& f);                         // data on the disk
// Gives an open file a read buffer of about bytes (whole records, at least
// one; 0 takes it away): reads are then served from blocks of that size
// read in one call each, so that reading a file record by record, forwards
// or backwards, costs a system call per block instead of one per record.
// Writes still go to the disk at once, each in its own call, and update the
// buffer. Only for a file that nothing else writes while it is open.
void SetReadBuffer(File& f, uint32_t bytes);

// Reads a whole existing file as Open and Read would, in one piece: size is
// its size in bytes; bytes holds them when there are no more than maxBytes
// (a larger file is left unread, bytes empty). A file that shrinks during
// the read gives ReadFault.
int ReadWholeFile(std::string_view dosPath, uint64_t maxBytes, std::vector<uint8_t>& bytes, uint64_t& size);

int Rename(std::string_view oldDosPath, std::string_view newDosPath);  // replaces the target
int Erase(std::string_view dosPath);

// Replacing a whole file in one step (HP48.INI, the catalogue after a
// deletion or a sort). The new content is written into a new file whose
// name no other file has (made with O_EXCL beside the file the path leads
// to, links followed); CommitReplace puts it on the disk and renames it over
// that file, so that the path shows the old content or the new one, whole.
// A path that is a symbolic link stays the same link: its target is what is
// replaced. The new file gets the permission bits of the file it replaces
// (and its owner, where the program may give it); a new file those of a
// file made by Create.
struct Replacement {
  File F;              // the new content is written here
  std::string Target;  // host path of the file replaced at the commit
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement();  // a replacement never committed is abandoned
};
// AccessDenied when the file exists but is not a regular file or cannot be
// opened for writing: a file the user protected is not replaced.
int BeginReplace(Replacement& r, std::string_view dosPath, uint32_t recSize = 1);
// DiskFull or WriteFault when the content could not be put on the disk
// (nothing is replaced); any other error is the rename's. After a failure
// the new file is gone and the old one is as it was.
int CommitReplace(Replacement& r);
// Drops the new content: the new file is closed and removed.
void AbandonReplace(Replacement& r);

// A file that arrives under a name from outside (a serial peer) is written
// the same way, so that nothing a peer sends, or fails to send, destroys
// the file it was replacing: the bytes go into the new file beside the
// entry, CommitReplace renames it over the entry once the file is whole,
// AbandonReplace (or the end of the Replacement) removes it and leaves the
// entry byte for byte as it was. Unlike BeginReplace no link is followed:
// the entry must be absent or a regular file itself, and the rename replaces
// the entry, never what a link that appeared meanwhile points to. A name
// that begins with a full stop (never a DOS name; the program's own
// temporary files are named so) gives InvalidName, a folder, a link or
// anything but a regular file AccessDenied, and so does a file that cannot
// be opened for writing.
int BeginReceive(Replacement& r, std::string_view dosPath);

// The program's temporaries (a replacement's new file) are named
// .vorlane-<pid>-<n>-<8 lower-case hex digits>.tmp. IsTemporaryName says
// whether a host name has that exact form, and gives its process number.
bool IsTemporaryName(std::string_view name, long& pid);
// Removes from a host folder the regular files of that form whose process
// no longer exists (a run that was killed left them); how many went.
// BeginReplace does it in the folder it writes to, the start-up in the
// folders it begins with.
int RemoveStaleTemporaries(const std::string& hostFolder);

// A file the program makes for its own use that must not outlive the run
// (the catalogue update's scan list, a replacement being written): it is
// removed on every way out of the program, a fatal error or a signal
// included, unless it was erased or renamed through this layer first.
void EraseAtExit(const File& f);

// Text files: lines end in CR LF when written; a line ending in LF alone
// reads the same. Lines are cut to maxLen characters (the rest of the line is
// skipped).
struct TextFile {
  File F;
  std::string Buffer;
  size_t Pos = 0;
  bool Eof = false;
  bool Writing = false;  // made by CreateText: Buffer holds bytes not yet written
};
int OpenText(TextFile& t, std::string_view dosPath);
int CreateText(TextFile& t, std::string_view dosPath);
// Reads one line; false at the end of the file (line is then empty) or on an
// error (error is set).
bool ReadLine(TextFile& t, std::string& line, size_t maxLen, int& error);
int WriteText(TextFile& t, std::string_view text);  // as is
int WriteLine(TextFile& t, std::string_view text);  // text, CR LF
int CloseText(TextFile& t);                         // flushes

// ---------------------------------------------------------------------------
// Fault injection for tests: after limit more bytes written through this
// layer, every write fails with DiskFull (a full disk). -1 turns it off.
void SetWriteLimit(int64_t limit);

// The DOS packed date and time of a host time (local time, years 1980-2107).
uint32_t PackTime(int64_t unixSeconds);

}  // namespace dos

// ---------------------------------------------------------------------------
// Folder identity (dos/folder_id.cpp): the host device and inode of the folder
// a DOS path names, links followed, so that a walk of a tree can tell when two
// paths lead to one folder.
namespace dos {
struct FolderId {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool operator==(const FolderId&) const = default;
  auto operator<=>(const FolderId&) const = default;
};
// False when the path names no folder.
bool GetFolderId(std::string_view dosPath, FolderId& id);
}  // namespace dos

// ---------------------------------------------------------------------------
// A walk of a folder's files for a tree walk that reads the start of every
// file (dos/walk.cpp): the folder is opened once and each file relative to
// it, so that a file costs its open, the read of its first bytes and its
// close, and no path look-up; only the files whose first bytes ask for it
// are described (one more call).
namespace dos {
struct WalkEntry {
  std::string Name;        // 8.3, as the search shows it
  bool IsDir = false;      // a folder: nothing else is given for it
  bool Opened = false;     // a file that could be opened for reading
  uint8_t Head[16] = {};   // its first bytes,
  uint32_t HeadLen = 0;    // as many as were read
  bool Described = false;  // a regular file whose first bytes asked for:
  int32_t Size = 0;        // its size, clamped to 2^31 - 1,
  uint32_t Time = 0;       // and its time, DOS packed
};
struct FolderWalk {
  struct State;
  State* Pending = nullptr;
  FolderWalk() = default;
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;
  ~FolderWalk();
};
// Which files to describe, from their first bytes.
using DescribeIf = bool (*)(const uint8_t* head, uint32_t count);
int OpenFolderWalk(FolderWalk& w, std::string_view dosFolder, uint8_t attrMask, FolderId& id);
// The next entry; a file is opened (never waiting: a FIFO put in its place
// reads as empty), its first headBytes (at most 16) read, described when
// describe says so of them, and closed. A file described that is no longer
// a regular file is passed over. False at the end of the folder.
bool NextWalkEntry(FolderWalk& w, WalkEntry& e, uint32_t headBytes, DescribeIf describe);
void CloseFolderWalk(FolderWalk& w);
}  // namespace dos

namespace dos {
// The drive a DOS path lies on: its "X:" prefix in capitals, else the
// current drive (a path such as "\HP" or "/home/ana/hp48").
char DriveLetterOf(std::string_view dosPath);
}  // namespace dos
