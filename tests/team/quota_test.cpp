// The CPU quota of the process's cgroup, read from a tree of fixture files
// that stands for /proc and the cgroup mounts: each case writes its own.
#include "shared/cpu_quota.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <stdlib.h>
#include <vector>

namespace {

// A result of 0 means no limit. Fractions round up, so 150000 / 100000 = 1.5 gives 2 CPUs and a
// half gives 1. A cpu.max without a period is read with a period of 100000, which makes "200000" 2
// CPUs.
TEST(CpuQuota, LimitTexts)
{
    const struct {
        const char *text;
        int cpus;
    } cpuMax[] = {{"400000 100000\n", 4}, {"150000 100000", 2}, {"50000 100000", 1}, {"max 100000\n", 0},
                  {"200000", 2}, {"", 0}, {"abc 100000", 0}, {"400000 0", 0}, {"-1 100000", 0}};
    for (const auto &c : cpuMax)
        EXPECT_EQ(quotaFromCpuMax(c.text), c.cpus) << "cpu.max '" << c.text << "'";
    // In the v1 files -1 stands for no quota. Unlike in cpu.max, a missing period gives 0 here:
    // "400000" with an empty period is no limit.
    const struct {
        const char *quota, *period;
        int cpus;
    } cfs[] = {{"400000\n", "100000\n", 4}, {"250000", "100000", 3}, {"-1\n", "100000\n", 0}, {"", "", 0},
               {"400000", "", 0}};
    for (const auto &c : cfs)
        EXPECT_EQ(quotaFromCfs(c.quota, c.period), c.cpus) << "cfs '" << c.quota << "' '" << c.period << "'";
}

// The path begins with a slash and is taken relative to the root of the fixture tree.
struct File {
    std::string path, text;
};

void writeTree(const std::string &root, const std::vector<File> &files)
{
    for (const File &f : files) {
        // The strings are joined before they become a path. With the path operator / an absolute
        // f.path would replace root, and the write would go to the real /proc or /sys.
        const std::filesystem::path path = root + f.path;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // cpuQuota reads it.
        std::ofstream(path) << f.text;
    }
}

// In a mountinfo line the fourth field is the directory of the filesystem that is mounted, the
// fifth is the mount point, and the type follows the lone dash.
const char V2_MOUNT[] = "30 25 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
// The v1 controllers stand in the options at the end of the line. The tmpfs and memory lines are
// there to be passed over.
const char V1_MOUNTS[] = "22 21 0:20 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
                         "24 22 0:22 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
                         "25 22 0:23 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";

// Files left out of a case do not exist in its tree, and cpus is 0 where no quota applies.
struct QuotaCase {
    const char *what;
    std::vector<File> files;
    int cpus;
};

// The tightest quota from the process's cgroup up to the mount decides: a parent with 150000 /
// 100000 gives 2 although the child says max. Where the mount's own root is /docker/abc, that
// prefix comes off the cgroup path, so the files lie directly in the mount point and 250000 /
// 100000 gives 3. The controllers may be listed in either order, as "cpuacct,cpu" shows.
const QuotaCase QUOTA_CASES[] = {
    {"v2, the process's own cgroup",
     {{"/proc/self/mountinfo", V2_MOUNT},
      {"/proc/self/cgroup", "0::/ci/job\n"},
      {"/sys/fs/cgroup/ci/job/cpu.max", "400000 100000\n"},
      {"/sys/fs/cgroup/ci/cpu.max", "max 100000\n"}},
     4},
    {"v2, a parent's quota is tighter",
     {{"/proc/self/mountinfo", V2_MOUNT},
      {"/proc/self/cgroup", "0::/ci/job\n"},
      {"/sys/fs/cgroup/ci/job/cpu.max", "max 100000\n"},
      {"/sys/fs/cgroup/ci/cpu.max", "150000 100000\n"}},
     2},
    {"v2, no quota anywhere",
     {{"/proc/self/mountinfo", V2_MOUNT},
      {"/proc/self/cgroup", "0::/user.slice\n"},
      {"/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}},
     0},
    {"v2 in a container that sees its own cgroup as the root",
     {{"/proc/self/mountinfo", V2_MOUNT}, {"/proc/self/cgroup", "0::/\n"}, {"/sys/fs/cgroup/cpu.max", "200000 100000"}},
     2},
    {"v1, cpu and cpuacct together",
     {{"/proc/self/mountinfo", V1_MOUNTS},
      {"/proc/self/cgroup", "5:memory:/docker/abc\n4:cpu,cpuacct:/docker/abc\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "400000\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}},
     4},
    {"v1, no quota",
     {{"/proc/self/mountinfo", V1_MOUNTS},
      {"/proc/self/cgroup", "4:cpuacct,cpu:/\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
     0},
    {"v1, the container's cgroup mounted as the hierarchy's root",
     {{"/proc/self/mountinfo",
       "24 22 0:22 /docker/abc /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"},
      {"/proc/self/cgroup", "3:cpu:/docker/abc\n"},
      {"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "250000\n"},
      {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
     3},
    {"hybrid: v1 cpu without a quota, v2 without the cpu controller",
     {{"/proc/self/mountinfo",
       std::string(V1_MOUNTS) + "46 22 0:42 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"},
      {"/proc/self/cgroup", "4:cpu,cpuacct:/\n0::/\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
      {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
     0},
    {"no cgroup mounted", {{"/proc/self/mountinfo", "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"},
                           {"/proc/self/cgroup", "0::/\n"}}, 0},
    {"nothing to read", {}, 0},
};

TEST(CpuQuota, TheProcesssCgroupAndItsAncestors)
{
    for (const QuotaCase &c : QUOTA_CASES) {
        SCOPED_TRACE(c.what);
        // mkdtemp writes the chosen name over the X's, so this must be a writable array, made anew
        // for each case.
        char name[] = "/tmp/mandel-quota-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        const std::string root = name;
        writeTree(root, c.files);
        // EXPECT lets the test go on after a mismatch, so the tree is still removed and the
        // remaining cases still run.
        EXPECT_EQ(cpuQuota(root), c.cpus);
        std::filesystem::remove_all(root);
    }
}

} // namespace
