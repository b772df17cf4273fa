#include "shared/cpu_quota.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

static std::string readText(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A whole number that fills the word; false for anything else.
static bool wholeNumber(const std::string &word, long long *value)
{
    if (word.empty() || word.size() > 18 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = std::atoll(word.c_str());
    return true;
}

static int roundedUp(long long quota, long long period)
{
    if (quota <= 0 || period <= 0)
        return 0;
    return static_cast<int>(std::min<long long>((quota + period - 1) / period, 1 << 30));
}

int quotaFromCpuMax(const std::string &text)
{
    std::istringstream in(text);
    std::string quota, period = "100000"; // the kernel's default period
    in >> quota >> period;
    long long q = 0, p = 0;
    if (!wholeNumber(quota, &q) || !wholeNumber(period, &p))
        return 0;
    return roundedUp(q, p);
}

int quotaFromCfs(const std::string &quota, const std::string &period)
{
    std::istringstream quotaIn(quota), periodIn(period);
    std::string q, p;
    quotaIn >> q;
    periodIn >> p;
    long long qv = 0, pv = 0;
    if (!wholeNumber(q, &qv) || !wholeNumber(p, &pv))
        return 0; // -1: no quota
    return roundedUp(qv, pv);
}

namespace {

// Where a hierarchy is mounted: the mount point and the cgroup that
// appears there (not "/" where a container sees only its own subtree).
struct Mount {
    std::string point, root;
};

// The mounts of cgroup v2 (`v2`) or of the v1 hierarchy with the cpu
// controller, from mountinfo lines "id parent dev root point options ... -
// type source super-options".
bool findMount(const std::string &mountinfo, bool v2, Mount *mount)
{
    std::istringstream lines(mountinfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;)
            fields.push_back(w);
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 2)
            continue;
        const std::string &type = dash[1];
        bool wanted = v2 ? type == "cgroup2" : false;
        if (!v2 && type == "cgroup" && fields.end() - dash >= 4) {
            std::istringstream options(dash[3]);
            for (std::string o; std::getline(options, o, ',');)
                wanted = wanted || o == "cpu";
        }
        if (wanted) {
            *mount = Mount{fields[4], fields[3]};
            return true;
        }
    }
    return false;
}

// The process's cgroup in the v2 hierarchy ("0::/path") or in the v1 one
// whose controllers include cpu ("4:cpu,cpuacct:/path").
bool findCgroup(const std::string &cgroups, bool v2, std::string *path)
{
    std::istringstream lines(cgroups);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        bool wanted = v2 ? line.compare(0, first, "0") == 0 && controllers.empty() : false;
        if (!v2) {
            std::istringstream names(controllers);
            for (std::string n; std::getline(names, n, ',');)
                wanted = wanted || n == "cpu";
        }
        if (wanted) {
            *path = line.substr(second + 1);
            return true;
        }
    }
    return false;
}

// The folder of the cgroup `path` under `mount`: the part of the path
// below the mount's own root (a path outside it is taken for the root).
std::string folderOf(const Mount &mount, const std::string &path)
{
    std::string below = path;
    if (mount.root != "/") {
        const bool inside = path.compare(0, mount.root.size(), mount.root) == 0 &&
                            (path.size() == mount.root.size() || path[mount.root.size()] == '/');
        below = inside ? path.substr(mount.root.size()) : "";
    }
    while (!below.empty() && below.back() == '/')
        below.pop_back();
    return mount.point + below;
}

} // namespace

std::string cpuCgroupFolder(bool *v2, const std::string &root)
{
    const std::string mountinfo = readText(root + "/proc/self/mountinfo");
    const std::string cgroups = readText(root + "/proc/self/cgroup");
    for (bool version2 : {false, true}) {
        Mount mount;
        std::string path;
        if (findMount(mountinfo, version2, &mount) && findCgroup(cgroups, version2, &path)) {
            *v2 = version2;
            return folderOf(mount, path);
        }
    }
    return "";
}

// The tightest quota from `folder` up to the mount point, 0 for none.
static int quotaUpTo(const std::string &root, const Mount &mount, std::string folder, bool v2)
{
    int tightest = 0;
    for (;;) {
        const std::string at = root + folder;
        const int cpus = v2 ? quotaFromCpuMax(readText(at + "/cpu.max"))
                            : quotaFromCfs(readText(at + "/cpu.cfs_quota_us"), readText(at + "/cpu.cfs_period_us"));
        if (cpus > 0 && (tightest == 0 || cpus < tightest))
            tightest = cpus;
        if (folder.size() <= mount.point.size())
            return tightest;
        folder.erase(folder.rfind('/'));
        if (folder.size() < mount.point.size())
            folder = mount.point;
    }
}

int cpuQuota(const std::string &root)
{
    const std::string mountinfo = readText(root + "/proc/self/mountinfo");
    const std::string cgroups = readText(root + "/proc/self/cgroup");
    int tightest = 0;
    for (bool v2 : {false, true}) {
        Mount mount;
        std::string path;
        if (!findMount(mountinfo, v2, &mount) || !findCgroup(cgroups, v2, &path))
            continue;
        const int cpus = quotaUpTo(root, mount, folderOf(mount, path), v2);
        if (cpus > 0 && (tightest == 0 || cpus < tightest))
            tightest = cpus;
    }
    return tightest;
}
