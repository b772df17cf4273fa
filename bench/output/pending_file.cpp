#include "output/pending_file.h"

#include "shared/write_all.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- Temporaries to remove if the process ends before they are committed.
// A signal may arrive on any thread at any moment, so the list is fixed
// storage read with atomics, and the handler only unlinks. Each temporary
// is removed through its folder, held open from its creation, so that it
// goes even when the folder has been moved or renamed meanwhile.

namespace {

constexpr int MOST_TEMPORARIES = 16;
char temporaryNames[MOST_TEMPORARIES][NAME_MAX + 1];
std::atomic<int> temporaryFolders[MOST_TEMPORARIES];
std::atomic<bool> temporaryLive[MOST_TEMPORARIES];
std::terminate_handler previousTerminate = nullptr;

// Every signal whose default action ends the process (SIGKILL aside, which
// cannot be caught): after any of them the temporaries are removed first.
sigset_t cleanUpSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                    SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGSYS})
        sigaddset(&set, sig);
#ifdef SIGSTKFLT
    sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGPWR
    sigaddset(&set, SIGPWR);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        sigaddset(&set, sig);
    return set;
}

void removeTemporaries()
{
    for (int k = 0; k < MOST_TEMPORARIES; k++)
        if (temporaryLive[k].load())
            unlinkat(temporaryFolders[k].load(), temporaryNames[k], 0);
}

void onSignal(int sig)
{
    removeTemporaries();
    // The signal is blocked while its handler runs; once this returns it
    // ends the process as it would have without the handler.
    signal(sig, SIG_DFL);
    raise(sig);
}

void onTerminate()
{
    removeTemporaries();
    previousTerminate();
}

// Only signals left at their default action: one the parent had ignored
// stays ignored, and one with a handler of its own (a sanitizer's, a
// profiler's) does not end the process by default.
void catchIfDefault(int sig)
{
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

void removeTemporariesOnAnyExit()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(removeTemporaries);
    previousTerminate = std::set_terminate(onTerminate);
    const sigset_t signals = cleanUpSignals();
    for (int sig = 1; sig < NSIG; sig++)
        if (sigismember(&signals, sig) == 1)
            catchIfDefault(sig);
}

// The signals whose handler clears the list, held back in this thread
// while a temporary is between its creation and its listing: one that came
// in between would leave it behind. The outputs are claimed before the run
// starts any thread, so nothing else could take the signal meanwhile.
class CleanUpSignalsHeld {
public:
    CleanUpSignalsHeld()
    {
        const sigset_t held = cleanUpSignals();
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~CleanUpSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_;
};

// Returns the slot, or -1 when the list is full.
int listTemporary(int folder, const std::string &name)
{
    removeTemporariesOnAnyExit();
    for (int k = 0; k < MOST_TEMPORARIES; k++) {
        if (!temporaryLive[k].load()) {
            std::memcpy(temporaryNames[k], name.c_str(), name.size() + 1);
            temporaryFolders[k].store(folder);
            temporaryLive[k].store(true);
            return k;
        }
    }
    return -1;
}

void unlistTemporary(int folder, const std::string &name)
{
    for (int k = 0; k < MOST_TEMPORARIES; k++)
        if (temporaryLive[k].load() && temporaryFolders[k].load() == folder && name == temporaryNames[k])
            temporaryLive[k].store(false);
}

} // namespace

// ---- Where a path leads.

static std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with every symlink in its last component followed, including
// one whose target does not exist yet (which is then created).
static const char *followLinks(const std::string &path, std::string *target)
{
    std::string p = path;
    for (int hops = 0; hops < 40; hops++) {
        char link[PATH_MAX];
        const ssize_t n = readlink(p.c_str(), link, sizeof link);
        if (n < 0) {
            if (errno != EINVAL && errno != ENOENT)
                return std::strerror(errno);
            *target = p; // not a symlink, or nothing there yet
            return nullptr;
        }
        const std::string next(link, static_cast<size_t>(n));
        p = next[0] == '/' ? next : folderOf(p) + "/" + next;
    }
    return std::strerror(ELOOP);
}

const char *resolvePendingFile(const std::string &path, PendingFile *f)
{
    f->path = path;
    f->target = path;
    struct stat out;
    const bool haveOut = fstat(STDOUT_FILENO, &out) == 0;
    if (path == "-") {
        if (!haveOut)
            return std::strerror(errno);
        f->kind = OUTPUT_STANDARD;
        f->exists = true;
        f->device = out.st_dev;
        f->inode = out.st_ino;
        return nullptr;
    }
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        f->exists = true;
        f->device = st.st_dev;
        f->inode = st.st_ino;
        // A terminal or /dev/null that standard output also goes to is
        // simply written as well; a pipe or file is written through it.
        const bool isOut = haveOut && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
        if (isOut && !S_ISCHR(st.st_mode)) {
            f->kind = OUTPUT_STANDARD;
            return nullptr;
        }
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            f->kind = OUTPUT_THROUGH;
            return nullptr;
        }
        if (S_ISDIR(st.st_mode))
            return std::strerror(EISDIR);
        if (!S_ISREG(st.st_mode))
            return "not a regular file, character device or FIFO";
        f->kind = OUTPUT_REPLACE;
        return followLinks(path, &f->target);
    }
    if (errno != ENOENT)
        return std::strerror(errno);
    f->kind = OUTPUT_REPLACE;
    if (const char *problem = followLinks(path, &f->target))
        return problem;
    char folder[PATH_MAX];
    if (realpath(folderOf(f->target).c_str(), folder) == nullptr)
        return std::strerror(errno);
    const size_t slash = f->target.rfind('/');
    f->canonical = std::string(folder) + "/" + (slash == std::string::npos ? f->target : f->target.substr(slash + 1));
    return nullptr;
}

bool sameFile(const PendingFile &a, const PendingFile &b)
{
    if (a.exists != b.exists)
        return false;
    return a.exists ? a.device == b.device && a.inode == b.inode : a.canonical == b.canonical;
}

// ---- Opening.

static const char *fileOnDescriptor(int fd, PendingFile *f)
{
    f->file = fdopen(fd, "wb");
    if (f->file != nullptr)
        return nullptr;
    const int saved = errno;
    close(fd);
    return std::strerror(saved);
}

static std::string leafOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six letters or digits that no other run is likely to pick at once.
static std::string randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        unsigned long long v = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u ^ getpid();
        for (unsigned char &b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v >> 8 | v << 56;
        }
    }
    std::string suffix;
    for (unsigned char b : bytes)
        suffix += letters[b % (sizeof letters - 1)];
    return suffix;
}

// The path through which an unnamed file open at `fd` is given a name.
static std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// An unnamed temporary in the folder, where the file system has them
// (O_TMPFILE) and /proc can name it later: it has no name to leave behind
// until it is put in place, whatever ends the process, SIGKILL included.
static int createUnnamed(int folder)
{
#ifdef O_TMPFILE
    const int fd = openat(folder, ".", O_TMPFILE | O_RDWR | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0 && access(descriptorPath(fd).c_str(), F_OK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
#else
    (void)folder;
    return -1;
#endif
}

// A name NAME.XXXXXX beside the target that is free, made in its folder
// with O_EXCL. Returns its descriptor or -1 with errno set.
static int createNamed(int folder, const std::string &leaf, std::string *name)
{
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; tries++) {
        *name = leaf + "." + randomSuffix();
        if (name->size() > NAME_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        fd = openat(folder, name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return -1;
    }
    return fd;
}

// The temporary beside the target, made in its folder, which stays open
// until the commit: unnamed where it can be, otherwise NAME.XXXXXX listed
// for removal. Returns its descriptor or -1 with errno set.
static int createTemporary(PendingFile *f)
{
    const CleanUpSignalsHeld held; // a signal that comes meanwhile is taken once the name is listed
    const int folder = open(folderOf(f->target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    const int unnamed = createUnnamed(folder);
    if (unnamed >= 0) {
        f->folderFd = folder;
        f->tempName.clear();
        f->unnamed = true;
        return unnamed;
    }
    std::string name;
    int fd = createNamed(folder, leafOf(f->target), &name);
    if (fd >= 0 && listTemporary(folder, name) < 0) {
        close(fd);
        unlinkat(folder, name.c_str(), 0);
        fd = -1;
        errno = EMFILE;
    }
    if (fd < 0) {
        const int saved = errno;
        close(folder);
        errno = saved;
        return -1;
    }
    f->folderFd = folder;
    f->tempName = name;
    return fd;
}

// Off the list only once it is gone or in place; then the folder is let go.
static void releaseTemporary(PendingFile *f)
{
    if (!f->tempName.empty())
        unlistTemporary(f->folderFd, f->tempName);
    close(f->folderFd);
    f->folderFd = -1;
    f->tempName.clear();
    f->unnamed = false;
}

static void dropTemporary(PendingFile *f, int fd)
{
    close(fd);
    if (!f->tempName.empty())
        unlinkat(f->folderFd, f->tempName.c_str(), 0);
    releaseTemporary(f);
}

// An existing regular file: replaced if the temporary can take its
// permissions, owner and group, and it has no other links; else in place.
static const char *openExisting(PendingFile *f)
{
    const int target = open(f->target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (target < 0 || fstat(target, &st) != 0) {
        const int saved = errno;
        if (target >= 0)
            close(target);
        return std::strerror(saved);
    }
    if (st.st_nlink == 1) {
        const int fd = createTemporary(f);
        if (fd >= 0) {
            struct stat temp;
            const bool kept = fchmod(fd, st.st_mode & 07777) == 0 && fstat(fd, &temp) == 0 &&
                              ((temp.st_uid == st.st_uid && temp.st_gid == st.st_gid) ||
                               fchown(fd, st.st_uid, st.st_gid) == 0);
            if (kept) {
                close(target);
                f->kind = OUTPUT_REPLACE;
                return fileOnDescriptor(fd, f);
            }
            dropTemporary(f, fd);
        }
    }
    // In place: the data waits in an unnamed temporary file until complete.
    f->kind = OUTPUT_IN_PLACE;
    f->targetFd = target;
    f->file = std::tmpfile();
    if (f->file != nullptr)
        return nullptr;
    const int saved = errno;
    close(target);
    f->targetFd = -1;
    return std::strerror(saved);
}

static const char *openNew(PendingFile *f)
{
    const int fd = createTemporary(f);
    if (fd < 0)
        return std::strerror(errno);
    // The temporary is made private to its owner; a new file gets the
    // usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fileOnDescriptor(fd, f);
}

const char *openPendingFile(PendingFile *f)
{
    if (f->kind == OUTPUT_STANDARD) {
        const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        return fd < 0 ? std::strerror(errno) : fileOnDescriptor(fd, f);
    }
    if (f->kind == OUTPUT_THROUGH) {
        const int fd = open(f->target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        return fd < 0 ? std::strerror(errno) : fileOnDescriptor(fd, f);
    }
    return f->exists ? openExisting(f) : openNew(f);
}

// ---- Committing.


// Copies the complete data over the target's old contents.
static bool copyInPlace(std::FILE *data, int target)
{
    if (std::fflush(data) != 0 || std::fseek(data, 0, SEEK_SET) != 0 || ftruncate(target, 0) != 0)
        return false;
    char chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, data)) > 0)
        if (!writeAll(target, chunk, n))
            return false;
    return !std::ferror(data);
}

// Gives the complete unnamed temporary its name in place of the target.
// A new target is linked at once; an existing one is replaced through a
// name NAME.XXXXXX that lives only between the link and the rename.
static bool nameUnnamed(PendingFile *f)
{
    if (std::fflush(f->file) != 0)
        return false;
    const std::string from = descriptorPath(fileno(f->file)), leaf = leafOf(f->target);
    if (linkat(AT_FDCWD, from.c_str(), f->folderFd, leaf.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    const CleanUpSignalsHeld held;
    std::string name;
    for (int tries = 0; tries < 100; tries++) {
        name = leaf + "." + randomSuffix();
        if (name.size() > NAME_MAX) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (linkat(AT_FDCWD, from.c_str(), f->folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            break;
        if (errno != EEXIST)
            return false;
        name.clear();
    }
    if (name.empty() || listTemporary(f->folderFd, name) < 0) {
        if (!name.empty())
            unlinkat(f->folderFd, name.c_str(), 0);
        errno = name.empty() ? EEXIST : EMFILE;
        return false;
    }
    f->tempName = name;
    return renameat(f->folderFd, name.c_str(), f->folderFd, leaf.c_str()) == 0;
}

const char *commitPendingFile(PendingFile *f, bool written)
{
    bool ok = written && !std::ferror(f->file);
    int saved = errno;
    if (ok && f->kind == OUTPUT_IN_PLACE && !copyInPlace(f->file, f->targetFd)) {
        ok = false;
        saved = errno;
    }
    const bool unnamed = f->kind == OUTPUT_REPLACE && f->unnamed;
    if (ok && unnamed && !nameUnnamed(f)) {
        ok = false;
        saved = errno;
    }
    if (std::fclose(f->file) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    f->file = nullptr;
    if (f->targetFd >= 0) {
        if (close(f->targetFd) != 0 && ok) {
            ok = false;
            saved = errno;
        }
        f->targetFd = -1;
    }
    if (f->kind == OUTPUT_REPLACE) {
        // Through the folder the temporary was made in, wherever it is now.
        if (ok && !unnamed && renameat(f->folderFd, f->tempName.c_str(), f->folderFd, leafOf(f->target).c_str()) != 0) {
            ok = false;
            saved = errno;
        }
        if (!ok && !f->tempName.empty())
            unlinkat(f->folderFd, f->tempName.c_str(), 0);
        releaseTemporary(f);
    }
    if (ok)
        return nullptr;
    return saved == 0 ? "the data could not be written" : std::strerror(saved);
}
