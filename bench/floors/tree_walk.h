/* Plain programs the benchmarks measure the program against. */
#pragma once
#ifdef __cplusplus
extern "C" {
#endif

/* Walks the tree below root (readdir, openat, read, close) and gives how
 * many files begin as an HP48 object does ("HPHP" or "%%HP"); -1 when root
 * cannot be opened. */
int floor_tree_walk(const char* root);

#ifdef __cplusplus
}
#endif
