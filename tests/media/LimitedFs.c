// A file system for the media tests that passes through to a backing folder and offers
// none of the optional abilities, like a bare network share:
//   - a file's mode cannot be changed once it is made (chmod, fchmod: ENOSYS), nor its
//     owner;
//   - no hard or symbolic link can be made (EPERM);
//   - a rename with flags (exchange, no-replace) fails (EINVAL); a plain one replaces;
//   - whole-file and record locks fail (ENOLCK), rather than being kept by the kernel;
//   - no unnamed files: without a tmpfile operation the kernel refuses O_TMPFILE.
// Files are made with the mode they are asked for, as the backing folder gives it. What
// a file system must do with an open file whose name is gone (fstat, read, write) works,
// and nothing stands in for it in the folder.
//
//   limited-fs BACKING MOUNTPOINT [-f] [-o FUSE options]
//
// It goes to the background once mounted; `fusermount3 -u MOUNTPOINT` unmounts it and
// ends it. It serves one request at a time.

#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A file or folder that the kernel knows, by an O_PATH descriptor of the backing file: it
// stays usable after the name is removed, as the kernel expects of an inode.
struct Node {
  struct Node* next;
  int fd;
  dev_t dev;
  ino_t ino;
  uint64_t lookups;  // the kernel's references; the node goes when they are forgotten
};

// The backing folder; its `next` heads the list of all the other nodes.
static struct Node root = {NULL, -1, 0, 0, 0};

// Attributes and names are asked for each time, as from a share without a client cache.
static const double kNoCaching = 0.0;

static struct Node* NodeOf(fuse_ino_t ino) {
  return ino == FUSE_ROOT_ID ? &root : (struct Node*)(uintptr_t)ino;
}

static int Stat(int fd, struct stat* st) {
  return fstatat(fd, "", st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
}

// The path through which an O_PATH descriptor is opened again for reading or writing.
static void ProcPath(int fd, char path[64]) {
  snprintf(path, 64, "/proc/self/fd/%d", fd);
}

// Finds or makes the node of parent/name and counts the kernel's new reference to it.
static int Lookup(fuse_ino_t parent, const char* name, struct fuse_entry_param* entry) {
  memset(entry, 0, sizeof *entry);
  const int fd = openat(NodeOf(parent)->fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd == -1) return errno;
  if (Stat(fd, &entry->attr) == -1) {
    const int error = errno;
    close(fd);
    return error;
  }
  struct Node* node = root.next;
  while (node != NULL && (node->dev != entry->attr.st_dev || node->ino != entry->attr.st_ino)) {
    node = node->next;
  }
  if (node != NULL) {
    close(fd);
  } else {
    node = calloc(1, sizeof *node);
    if (node == NULL) {
      close(fd);
      return ENOMEM;
    }
    *node = (struct Node){root.next, fd, entry->attr.st_dev, entry->attr.st_ino, 0};
    root.next = node;
  }
  ++node->lookups;
  entry->ino = (fuse_ino_t)(uintptr_t)node;
  entry->attr_timeout = kNoCaching;
  entry->entry_timeout = kNoCaching;
  return 0;
}

static void Forget(fuse_ino_t ino, uint64_t count) {
  struct Node* node = NodeOf(ino);
  if (node == &root || (node->lookups -= count) > 0) return;
  struct Node** link = &root.next;
  while (*link != node) link = &(*link)->next;
  *link = node->next;
  close(node->fd);
  free(node);
}

static void ReplyEntry(fuse_req_t req, fuse_ino_t parent, const char* name) {
  struct fuse_entry_param entry;
  const int error = Lookup(parent, name, &entry);
  if (error != 0) {
    fuse_reply_err(req, error);
  } else {
    fuse_reply_entry(req, &entry);
  }
}

static void ReplyAttr(fuse_req_t req, fuse_ino_t ino) {
  struct stat st;
  if (Stat(NodeOf(ino)->fd, &st) == -1) {
    fuse_reply_err(req, errno);
  } else {
    fuse_reply_attr(req, &st, kNoCaching);
  }
}

static void ReplyResult(fuse_req_t req, int returned) {
  fuse_reply_err(req, returned == -1 ? errno : 0);
}

static void OnLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
  ReplyEntry(req, parent, name);
}

static void OnForget(fuse_req_t req, fuse_ino_t ino, uint64_t count) {
  Forget(ino, count);
  fuse_reply_none(req);
}

static void OnForgetMulti(fuse_req_t req, size_t count, struct fuse_forget_data* forgets) {
  for (size_t i = 0; i < count; ++i) Forget(forgets[i].ino, forgets[i].nlookup);
  fuse_reply_none(req);
}

static void OnGetAttr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  (void)fi;
  ReplyAttr(req, ino);
}

// Sizes and times change; modes and owners do not.
static void OnSetAttr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int toSet,
                      struct fuse_file_info* fi) {
  if (toSet & (FUSE_SET_ATTR_MODE | FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID)) {
    fuse_reply_err(req, ENOSYS);
    return;
  }
  char path[64];
  ProcPath(NodeOf(ino)->fd, path);
  if (toSet & FUSE_SET_ATTR_SIZE) {
    const int returned =
        fi != NULL ? ftruncate((int)fi->fh, attr->st_size) : truncate(path, attr->st_size);
    if (returned == -1) {
      fuse_reply_err(req, errno);
      return;
    }
  }
  if (toSet & (FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME)) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (toSet & FUSE_SET_ATTR_ATIME) times[0] = attr->st_atim;
    if (toSet & FUSE_SET_ATTR_ATIME_NOW) times[0].tv_nsec = UTIME_NOW;
    if (toSet & FUSE_SET_ATTR_MTIME) times[1] = attr->st_mtim;
    if (toSet & FUSE_SET_ATTR_MTIME_NOW) times[1].tv_nsec = UTIME_NOW;
    const int returned =
        fi != NULL ? futimens((int)fi->fh, times) : utimensat(AT_FDCWD, path, times, 0);
    if (returned == -1) {
      fuse_reply_err(req, errno);
      return;
    }
  }
  ReplyAttr(req, ino);
}

static void OnMakeDir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
  if (mkdirat(NodeOf(parent)->fd, name, mode) == -1) {
    fuse_reply_err(req, errno);
  } else {
    ReplyEntry(req, parent, name);
  }
}

static void OnUnlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
  ReplyResult(req, unlinkat(NodeOf(parent)->fd, name, 0));
}

static void OnRemoveDir(fuse_req_t req, fuse_ino_t parent, const char* name) {
  ReplyResult(req, unlinkat(NodeOf(parent)->fd, name, AT_REMOVEDIR));
}

static void OnRename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newParent,
                     const char* newName, unsigned int flags) {
  if (flags != 0) {
    fuse_reply_err(req, EINVAL);
    return;
  }
  ReplyResult(req, renameat(NodeOf(parent)->fd, name, NodeOf(newParent)->fd, newName));
}

static void OnLink(fuse_req_t req, fuse_ino_t ino, fuse_ino_t newParent, const char* newName) {
  (void)ino;
  (void)newParent;
  (void)newName;
  fuse_reply_err(req, EPERM);
}

static void OnSymlink(fuse_req_t req, const char* target, fuse_ino_t parent, const char* name) {
  (void)target;
  (void)parent;
  (void)name;
  fuse_reply_err(req, EPERM);
}

static void OnCreate(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode,
                     struct fuse_file_info* fi) {
  const int fd = openat(NodeOf(parent)->fd, name, fi->flags | O_CREAT | O_CLOEXEC, mode);
  if (fd == -1) {
    fuse_reply_err(req, errno);
    return;
  }
  struct fuse_entry_param entry;
  const int error = Lookup(parent, name, &entry);
  if (error != 0) {
    close(fd);
    fuse_reply_err(req, error);
    return;
  }
  fi->fh = (uint64_t)fd;
  fuse_reply_create(req, &entry, fi);
}

static void OnOpen(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  char path[64];
  ProcPath(NodeOf(ino)->fd, path);
  // The kernel has resolved the name already; O_NOFOLLOW would refuse the /proc link.
  const int fd = open(path, (fi->flags & ~(O_NOFOLLOW | O_CREAT | O_EXCL)) | O_CLOEXEC);
  if (fd == -1) {
    fuse_reply_err(req, errno);
    return;
  }
  fi->fh = (uint64_t)fd;
  fuse_reply_open(req, fi);
}

static void OnRead(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset,
                   struct fuse_file_info* fi) {
  (void)ino;
  char* buffer = malloc(size > 0 ? size : 1);
  if (buffer == NULL) {
    fuse_reply_err(req, ENOMEM);
    return;
  }
  const ssize_t done = pread((int)fi->fh, buffer, size, offset);
  if (done == -1) {
    fuse_reply_err(req, errno);
  } else {
    fuse_reply_buf(req, buffer, (size_t)done);
  }
  free(buffer);
}

static void OnWrite(fuse_req_t req, fuse_ino_t ino, const char* buffer, size_t size, off_t offset,
                    struct fuse_file_info* fi) {
  (void)ino;
  const ssize_t done = pwrite((int)fi->fh, buffer, size, offset);
  if (done == -1) {
    fuse_reply_err(req, errno);
  } else {
    fuse_reply_write(req, (size_t)done);
  }
}

static void OnFlush(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  (void)ino;
  (void)fi;
  fuse_reply_err(req, 0);
}

static void OnRelease(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  (void)ino;
  close((int)fi->fh);
  fuse_reply_err(req, 0);
}

static void OnSync(fuse_req_t req, fuse_ino_t ino, int dataOnly, struct fuse_file_info* fi) {
  (void)ino;
  ReplyResult(req, dataOnly ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

// A folder's entries are read whole when it is opened; an entry's offset is its index + 1.
struct Entry {
  char* name;
  ino_t ino;  // never 0: readdir(3) skips such entries
  unsigned char type;
};
struct Listing {
  size_t count;
  struct Entry* entries;
};

static void FreeListing(struct Listing* listing) {
  for (size_t i = 0; i < listing->count; ++i) free(listing->entries[i].name);
  free(listing->entries);
  free(listing);
}

static void OnOpenDir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  const int fd = openat(NodeOf(ino)->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = fd == -1 ? NULL : fdopendir(fd);
  struct Listing* listing = calloc(1, sizeof *listing);
  if (folder == NULL || listing == NULL) {
    const int error = listing == NULL ? ENOMEM : errno;
    if (folder != NULL) closedir(folder);
    if (folder == NULL && fd != -1) close(fd);
    free(listing);
    fuse_reply_err(req, error);
    return;
  }
  for (struct dirent* entry; (entry = readdir(folder)) != NULL;) {
    struct Entry* entries = realloc(listing->entries, (listing->count + 1) * sizeof *entries);
    char* name = strdup(entry->d_name);
    if (entries == NULL || name == NULL) {
      free(name);
      if (entries != NULL) listing->entries = entries;
      closedir(folder);
      FreeListing(listing);
      fuse_reply_err(req, ENOMEM);
      return;
    }
    listing->entries = entries;
    listing->entries[listing->count++] = (struct Entry){name, entry->d_ino, entry->d_type};
  }
  closedir(folder);
  fi->fh = (uint64_t)(uintptr_t)listing;
  fuse_reply_open(req, fi);
}

static void OnReadDir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t offset,
                      struct fuse_file_info* fi) {
  (void)ino;
  const struct Listing* listing = (const struct Listing*)(uintptr_t)fi->fh;
  char* buffer = malloc(size > 0 ? size : 1);
  if (buffer == NULL) {
    fuse_reply_err(req, ENOMEM);
    return;
  }
  size_t used = 0;
  for (size_t i = (size_t)offset; i < listing->count; ++i) {
    // Of the attributes, an entry carries only the inode number and the type.
    const struct Entry* entry = &listing->entries[i];
    struct stat st;
    memset(&st, 0, sizeof st);
    st.st_ino = entry->ino;
    st.st_mode = (mode_t)DTTOIF(entry->type);
    const size_t needed =
        fuse_add_direntry(req, buffer + used, size - used, entry->name, &st, (off_t)(i + 1));
    if (needed > size - used) break;
    used += needed;
  }
  fuse_reply_buf(req, buffer, used);
  free(buffer);
}

static void OnReleaseDir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  (void)ino;
  FreeListing((struct Listing*)(uintptr_t)fi->fh);
  fuse_reply_err(req, 0);
}

static void OnStatFs(fuse_req_t req, fuse_ino_t ino) {
  (void)ino;
  struct statvfs st;
  if (fstatvfs(root.fd, &st) == -1) {
    fuse_reply_err(req, errno);
  } else {
    fuse_reply_statfs(req, &st);
  }
}

// Defined, so that the kernel hands locks to this file system instead of keeping them
// itself, and refused.
static void OnGetLock(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi,
                      struct flock* lock) {
  (void)ino;
  (void)fi;
  (void)lock;
  fuse_reply_err(req, ENOLCK);
}

static void OnSetLock(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi, struct flock* lock,
                      int sleep) {
  (void)ino;
  (void)fi;
  (void)lock;
  (void)sleep;
  fuse_reply_err(req, ENOLCK);
}

static void OnFileLock(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi, int op) {
  (void)ino;
  (void)fi;
  (void)op;
  fuse_reply_err(req, ENOLCK);
}

// Left out on purpose: mknod, readlink, access, the extended attributes, fallocate and
// tmpfile; FUSE answers ENOSYS for them (EOPNOTSUPP for the attributes and O_TMPFILE).
// An fsync of a folder, also left out, the kernel then takes as done.
static const struct fuse_lowlevel_ops kOperations = {
    .lookup = OnLookup,
    .forget = OnForget,
    .forget_multi = OnForgetMulti,
    .getattr = OnGetAttr,
    .setattr = OnSetAttr,
    .mkdir = OnMakeDir,
    .unlink = OnUnlink,
    .rmdir = OnRemoveDir,
    .rename = OnRename,
    .link = OnLink,
    .symlink = OnSymlink,
    .create = OnCreate,
    .open = OnOpen,
    .read = OnRead,
    .write = OnWrite,
    .flush = OnFlush,
    .release = OnRelease,
    .fsync = OnSync,
    .opendir = OnOpenDir,
    .readdir = OnReadDir,
    .releasedir = OnReleaseDir,
    .statfs = OnStatFs,
    .getlk = OnGetLock,
    .setlk = OnSetLock,
    .flock = OnFileLock,
};

int main(int argc, char* argv[]) {
  if (argc < 3 || argv[1][0] == '-') {
    fprintf(stderr, "usage: %s BACKING MOUNTPOINT [-f] [-o FUSE options]\n", argv[0]);
    return 2;
  }
  root.fd = open(argv[1], O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root.fd == -1) {
    fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], strerror(errno));
    return 1;
  }
  // The modes asked for arrive with the caller's umask applied already.
  umask(0);

  // FUSE reads the program's name, then the mount point and the options.
  argv[1] = argv[0];
  struct fuse_args args = FUSE_ARGS_INIT(argc - 1, argv + 1);
  struct fuse_cmdline_opts options;
  if (fuse_parse_cmdline(&args, &options) != 0 || options.mountpoint == NULL) {
    fprintf(stderr, "%s: no mount point\n", argv[0]);
    return 2;
  }
  int status = 1;
  struct fuse_session* session = fuse_session_new(&args, &kOperations, sizeof kOperations, NULL);
  if (session != NULL) {
    if (fuse_set_signal_handlers(session) == 0) {
      if (fuse_session_mount(session, options.mountpoint) == 0) {
        fuse_daemonize(options.foreground);
        status = fuse_session_loop(session) == 0 ? 0 : 1;
        fuse_session_unmount(session);
      }
      fuse_remove_signal_handlers(session);
    }
    fuse_session_destroy(session);
  }
  free(options.mountpoint);
  fuse_opt_free_args(&args);
  return status;
}
