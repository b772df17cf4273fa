// The CPU quota of the process's cgroup: how many CPUs' worth of time the
// kernel lets the process use in each period, however many CPUs it may
// run on. A team larger than the quota uses the period's time up early
// and is stopped, every thread of it, until the next period begins: a
// stall of tens of milliseconds in every period. The team therefore keeps
// within ceil(quota / period) threads.
//
// The limits are read from cgroup v2's cpu.max ("400000 100000", or "max
// 100000" for none) and from v1's cpu.cfs_quota_us and cpu.cfs_period_us
// (-1 for none), in the process's own cgroup as /proc/self/cgroup names it
// and in each of its ancestors up to the root of the mounted hierarchy,
// found through /proc/self/mountinfo; the tightest counts.
#pragma once

#include <string>

// The CPUs a cpu.max text allows, rounded up; 0 for none ("max") or text
// that is not a limit.
int quotaFromCpuMax(const std::string &text);

// The same from the texts of cpu.cfs_quota_us and cpu.cfs_period_us.
int quotaFromCfs(const std::string &quota, const std::string &period);

// The CPUs the quota of the process's cgroup allows, 0 when there is none.
// `root` goes before every path read (/proc/self/..., the mount points),
// so that a tree of fixture files can stand for the system.
int cpuQuota(const std::string &root = "");

// The folder of the process's own cgroup that holds its CPU limits: of the
// v1 hierarchy with the cpu controller, else of the v2 one; `v2` says
// which. Empty when neither is mounted.
std::string cpuCgroupFolder(bool *v2, const std::string &root = "");
