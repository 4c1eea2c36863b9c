/* A full disk for tests, without filling one: this library stands in front of the C
 * library's statvfs (linked into a test, or preloaded into the programs a test runs) and,
 * for the folder QUINCE_TEST_FREE_SPACE_AT and everything below it, reports
 * QUINCE_TEST_FREE_BYTES free. Every other path, and every call without the two
 * variables, gets the C library's own answer. The shipped programs know nothing of it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>

typedef int (*StatvfsCall)(const char*, struct statvfs*);

static int Covered(const char* path) {
  const char* folder = getenv("QUINCE_TEST_FREE_SPACE_AT");
  if (folder == NULL || folder[0] == '\0' || path == NULL) return 0;
  size_t length = strlen(folder);
  while (length > 1 && folder[length - 1] == '/') --length;
  return strncmp(path, folder, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

static int FreeBytes(unsigned long long* bytes) {
  const char* value = getenv("QUINCE_TEST_FREE_BYTES");
  if (value == NULL || value[0] == '\0') return 0;
  char* end = NULL;
  *bytes = strtoull(value, &end, 10);
  return end != value && *end == '\0';
}

int statvfs(const char* path, struct statvfs* facts) {
  const StatvfsCall real = (StatvfsCall)dlsym(RTLD_NEXT, "statvfs");
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  const int result = real(path, facts);
  unsigned long long bytes = 0;
  if (result != 0 || !Covered(path) || !FreeBytes(&bytes)) return result;
  const unsigned long long unit = facts->f_frsize != 0 ? facts->f_frsize : facts->f_bsize;
  if (unit == 0) return result;
  facts->f_bavail = (fsblkcnt_t)(bytes / unit);
  facts->f_bfree = facts->f_bavail;
  return result;
}
