/* The floor of a walk of a tree that reads the start of every file: a plain
 * recursive readdir, each regular file opened relative to its folder, its
 * first bytes read and closed. Nothing of the program's own code: the least
 * any such scan can cost (a getdents per folder, three system calls a file). */
#include "bench/floors/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int is_object(const char* head, ssize_t n) {
  return n == 10 && (memcmp(head, "HPHP", 4) == 0 || memcmp(head, "%%HP", 4) == 0);
}

static int walk_fd(int dir_fd) {
  DIR* d = fdopendir(dir_fd);
  if (!d) {
    close(dir_fd);
    return 0;
  }
  int found = 0;
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    if (e->d_name[0] == '.') continue;
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(dirfd(d), e->d_name, &st, 0) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      int sub = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (sub >= 0) found += walk_fd(sub);
    } else if (type == DT_REG) {
      int fd = openat(dirfd(d), e->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      char head[10];
      found += is_object(head, read(fd, head, sizeof head));
      close(fd);
    }
  }
  closedir(d);
  return found;
}

int floor_tree_walk(const char* root) {
  int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? -1 : walk_fd(fd);
}
