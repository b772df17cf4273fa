// The two schedulers that share a movie's frames out, driven for real:
// GNU parallel with local jobs, and a Slurm job array on a single-node
// Slurm that the test starts on this machine (munged, slurmctld and slurmd
// with a configuration, state, spool and ports of their own) and stops
// again. Either way the frames must be byte for byte those of a plain
// local render.
#include "movie_folder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string SCRIPTS = MANDEL_SCRIPTS_DIR;

// A planned movie and the frames a plain render draws of it.
struct PlannedMovie {
    TempFolder t;
    std::string dir = t / "movie";
    std::map<std::string, std::string> plain;

    PlannedMovie()
    {
        const Finished p = runMovie({"plan", dir, "--to", "0", "1", "1e-20", "--seconds", "1.2", "--fps", "10",
                                     "--size", "64", "36"});
        EXPECT_EQ(p.status, 0) << p.err;
        std::filesystem::create_directories(t / "plain");
        std::filesystem::copy_file(dir + "/plan.json", t / "plain/plan.json");
        EXPECT_EQ(runMovie({"render", t / "plain", "--quiet"}).status, 0);
        plain = frameFiles(t / "plain");
        EXPECT_EQ(plain.size(), 12u);
    }
};

bool onPath(const std::string &program)
{
    for (const char *dir : {"/usr/bin", "/usr/sbin", "/bin", "/sbin"})
        if (access((std::string(dir) + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

TEST(MovieSchedulers, GnuParallelLocalJobsDrawThePlainRendersFrames)
{
    if (!onPath("parallel"))
        GTEST_SKIP() << "GNU parallel is missing: install Debian's package parallel";
    if (underEmulator())
        GTEST_SKIP() << "the scripts start mandel-movie themselves, which a cross build's emulator would have to";
    PlannedMovie m;
    Launch launch;
    launch.program = "/bin/bash";
    launch.args = {SCRIPTS + "/movie-parallel.sh", m.dir, "4", "-j", "2", "--", "--threads", "1"};
    launch.env = {std::string("MANDEL_MOVIE=") + MANDEL_MOVIE_PATH};
    const Finished f = runToEnd(launch, 120);
    ASSERT_FALSE(f.timedOut);
    ASSERT_EQ(f.status, 0) << f.out << f.err;
    EXPECT_TRUE(frameFiles(m.dir) == m.plain);
}

// A TCP port no one listens on now.
int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

std::string shortHostName()
{
    char name[256] = "";
    gethostname(name, sizeof name - 1);
    std::string host = name;
    return host.substr(0, host.find('.'));
}

// munged, slurmctld and slurmd in the foreground, each a child of the test
// that is killed (with what it started) when the test ends.
class SingleNodeSlurm {
public:
    explicit SingleNodeSlurm(const std::string &folder) : root(folder)
    {
        for (const char *sub : {"munge", "state", "spool"})
            std::filesystem::create_directories(root + "/" + sub);
        chmod((root + "/munge").c_str(), 0700);
        key();
        conf = root + "/slurm.conf";
        std::ofstream(conf) << configuration();
        env = {"SLURM_CONF=" + conf};
        // --force: the test folder is private (0700), which munged would
        // otherwise refuse for a socket that other users cannot reach. Its
        // random state it draws from the kernel; the file it would keep it
        // in lies in munge's own folder, which root does not own, so munged
        // leaves it alone and writes nothing outside the test's folder.
        munged = start("/usr/sbin/munged", {"-F", "--force", "--socket=" + socket(), "--key-file=" + root + "/munge/key",
                                            "--pid-file=" + root + "/munge/pid", "--log-file=" + root + "/munge/log"});
        if (!pollUntil(10, [&] { return std::filesystem::exists(socket()); }, 0.05))
            return;
        controller = start("/usr/sbin/slurmctld", {"-D", "-f", conf});
        node = start("/usr/sbin/slurmd", {"-D", "-f", conf});
    }
    ~SingleNodeSlurm()
    {
        for (auto *child : {&node, &controller, &munged})
            if (*child && (*child)->running())
                (*child)->kill();
    }

    // The node takes jobs (sinfo says idle) within the seconds given.
    bool ready(double seconds)
    {
        return node && pollUntil(seconds, [&] { return run("/usr/bin/sinfo", {"-h", "-o", "%t"}).out == "idle\n"; }, 0.2);
    }
    Finished run(const std::string &program, const std::vector<std::string> &args, double seconds = 20,
                 std::vector<std::string> more = {})
    {
        Launch launch;
        launch.program = program;
        launch.args = args;
        launch.env = env;
        launch.env.insert(launch.env.end(), more.begin(), more.end());
        return runToEnd(launch, seconds);
    }
    std::string logs() const
    {
        return fileBytes(root + "/slurmctld.log") + fileBytes(root + "/slurmd.log") + fileBytes(root + "/munge/log");
    }

private:
    std::string socket() const { return root + "/munge/socket"; }
    void key()
    {
        std::ifstream random("/dev/urandom", std::ios::binary);
        std::string bytes(1024, '\0');
        random.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const std::string path = root + "/munge/key";
        std::ofstream(path, std::ios::binary) << bytes;
        chmod(path.c_str(), 0400);
    }
    std::string configuration() const
    {
        const std::string host = shortHostName();
        return "ClusterName=movietest\nSlurmctldHost=" + host + "\nSlurmctldPort=" + std::to_string(freePort()) +
               "\nSlurmdPort=" + std::to_string(freePort()) + "\nSlurmUser=root\nAuthType=auth/munge\n" +
               "CredType=cred/munge\nAuthInfo=socket=" + socket() + "\nStateSaveLocation=" + root + "/state\n" +
               "SlurmdSpoolDir=" + root + "/spool\nSlurmctldPidFile=" + root + "/slurmctld.pid\n" +
               "SlurmdPidFile=" + root + "/slurmd.pid\nSlurmctldLogFile=" + root + "/slurmctld.log\n" +
               "SlurmdLogFile=" + root + "/slurmd.log\nProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n" +
               "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n" +
               "SelectType=select/cons_tres\nSelectTypeParameters=CR_CPU\nReturnToService=2\nMpiDefault=none\n" +
               "NodeName=" + host + " CPUs=2 State=UNKNOWN\n" +
               "PartitionName=movie Nodes=" + host + " Default=YES MaxTime=INFINITE State=UP\n";
    }
    std::unique_ptr<Child> start(const std::string &program, const std::vector<std::string> &args)
    {
        Launch launch;
        launch.program = program;
        launch.args = args;
        launch.env = env;
        launch.ownGroup = true;
        return std::make_unique<Child>(launch);
    }

    std::string root, conf;
    std::vector<std::string> env;
    std::unique_ptr<Child> munged, controller, node;
};

TEST(MovieSchedulers, SlurmJobArrayDrawsThePlainRendersFrames)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run munged, slurmctld and slurmd of its own";
    if (underEmulator())
        GTEST_SKIP() << "the job's tasks start mandel-movie themselves, which a cross build's emulator would have to";
    for (const char *program : {"munged", "slurmctld", "slurmd", "sbatch", "sinfo"})
        if (!onPath(program))
            GTEST_SKIP() << program << " is missing: install Debian's packages slurm-wlm and munge";
    PlannedMovie m;
    SingleNodeSlurm slurm(m.t / "slurm");
    if (!slurm.ready(30))
        GTEST_SKIP() << "the single-node Slurm did not come up within 30 s:\n" << slurm.logs();
    // A busy machine slows the controller's scheduling and sbatch's polling
    // far more than the few small frames: the deadline is generous.
    const Finished f = slurm.run("/bin/bash", {SCRIPTS + "/movie-slurm.sh", m.dir, "3", "--wait", "--", "--threads", "1"},
                                 240, {std::string("MANDEL_MOVIE=") + MANDEL_MOVIE_PATH});
    const std::string job = f.out.substr(0, f.out.find_first_of(";\n"));
    std::string tasks;
    for (int task = 1; task <= 3; task++)
        tasks += fileBytes(m.dir + "/slurm-" + job + "_" + std::to_string(task) + ".out");
    const std::string said = "sbatch: " + f.out + f.err + "\ntasks:\n" + tasks + "\nlogs:\n" + slurm.logs();
    ASSERT_FALSE(f.timedOut) << said;
    ASSERT_EQ(f.status, 0) << said;
    for (int task = 1; task <= 3; task++)
        EXPECT_NE(tasks.find("rendered: shard " + std::to_string(task) + "/3"), std::string::npos) << said;
    EXPECT_TRUE(frameFiles(m.dir) == m.plain) << said;
}

} // namespace
