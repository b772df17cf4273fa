/*
 * Builds a movie's plan from a request, and turns it into JSON and back. makePlan works out view,
 * budget and engine frame by frame and then groups the frames; planText serialises the result and
 * stamps it with a digest. readPlan goes the other way and checks the digest before it takes any
 * value from the content. contentJson and planFromJson mirror each other, so a key added to one
 * has to be added to the other.
 */
#include "movie/plan.h"

#include "movie/zoom_path.h"

#include "deep/deep.h"
#include "deep/deep_counts.h"
#include "counts/frame.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

using nlohmann::json;

namespace {

// Written into every plan and compared when it is read, so changing this text makes plans already
// on disk unreadable.
constexpr const char *PLAN_FORMAT = "mandel-movie plan 1";

// FNV-1a, 64 bits: enough to tell an edited plan from the one written.
std::string digestOf(const std::string &text)
{
    uint64_t h = 14695981039346656037ull;
    // The char is taken as unsigned so that bytes above 127 are not sign-extended, which would
    // alter the digest on platforms where char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits and the closing null; %016 keeps leading zeros, so the digest always has
    // the same length.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

int engineFromName(const std::string &name)
{
    // Goes through the engine values in order, ENGINE_NONE included, and compares names, so plans
    // hold names and not numbers.
    for (int e = ENGINE_FLOAT; e <= ENGINE_NONE; e++)
        if (name == engineName(e))
            return e;
    return -1;
}

// The groups: a new one where the engine changes, and among deep frames
// where the orbit of a frame's own view is not that of the one before.
void groupFrames(MoviePlan *plan)
{
    plan->groups.clear();
    for (int i = 0; i < static_cast<int>(plan->frames.size()); i++) {
        PlannedFrame &f = plan->frames[i];
        bool same = !plan->groups.empty() && plan->groups.back().engine == f.engine;
        if (same && f.engine == ENGINE_DEEP) {
            // The comparison is with the group's first frame, not the one just before, so that
            // every deep frame of a group matches the same orbit and small differences cannot add
            // up along the group.
            const PlannedFrame &first = plan->frames[plan->groups.back().first];
            same = sameDeepOrbit(deepViewOf(first.view, plan->width, plan->height, first.budget),
                                 deepViewOf(f.view, plan->width, plan->height, f.budget));
        }
        // Frames 0 to 3 on one engine and 4 to 5 on another, neither of them deep, give the groups
        // {0, 3} and {4, 5}.
        if (same)
            plan->groups.back().last = i;
        else
            plan->groups.push_back({i, i, f.engine});
        f.group = static_cast<int>(plan->groups.size()) - 1;
    }
}

// The digest is no part of this content, because it is computed from it. The json type keeps an
// object's keys sorted, so the order in which they are written here does not affect the digest.
json contentJson(const MoviePlan &p)
{
    json frames = json::array();
    for (const PlannedFrame &f : p.frames)
        frames.push_back({{"re", f.view.reText},
                          {"im", f.view.imText},
                          {"width", widthText(viewWidth(f.view))},
                          {"iterations", f.budget},
                          {"engine", engineName(f.engine)},
                          {"group", f.group}});
    json groups = json::array();
    // A group's first and last frame count from 1 in the file and from 0 in memory; planFromJson
    // takes the 1 off again. A frame's "group" is an index from 0 in both.
    for (const FrameGroup &g : p.groups)
        groups.push_back({{"first", g.first + 1}, {"last", g.last + 1}, {"engine", engineName(g.engine)}});
    return {{"format", PLAN_FORMAT},
            {"size", {p.width, p.height}},
            {"fps", p.fps},
            {"seconds", p.seconds},
            {"ease_seconds", p.ease},
            {"target",
             {{"re", p.target.reText},
              {"im", p.target.imText},
              {"width", widthText(viewWidth(p.target))},
              {"iterations", p.targetBudget}}},
            {"colouring", {{"options", p.colouring.arguments}, {"samples", p.colouring.samples}}},
            {"groups", groups},
            {"frames", frames}};
}

// The coordinates stay text all the way to parseView, so a deep view is not cut down to a double
// on its way through the file.
bool viewFromJson(const json &j, ExploreView *view, std::string *problem)
{
    const std::string re = j.at("re"), im = j.at("im"), width = j.at("width");
    return parseView(re.c_str(), im.c_str(), width.c_str(), view, problem);
}

// The plan from its content; throws json's exceptions on a missing key or
// a value of the wrong type.
bool planFromJson(const json &j, MoviePlan *p, std::string *problem)
{
    // Checked before the other keys, so that a different format is refused as such and not for
    // some missing key.
    if (j.at("format") != PLAN_FORMAT) {
        *problem = "not a plan of this program";
        return false;
    }
    p->width = j.at("size").at(0);
    p->height = j.at("size").at(1);
    p->fps = j.at("fps");
    p->seconds = j.at("seconds");
    p->ease = j.at("ease_seconds");
    if (!viewFromJson(j.at("target"), &p->target, problem))
        return false;
    p->targetBudget = j.at("target").at("iterations");
    p->colouring.arguments = j.at("colouring").at("options").get<std::vector<std::string>>();
    p->colouring.samples = j.at("colouring").at("samples");
    // On false or an exception *p may be half filled, so a caller may use it only after true.
    p->frames.clear();
    for (const json &f : j.at("frames")) {
        PlannedFrame frame;
        if (!viewFromJson(f, &frame.view, problem))
            return false;
        frame.budget = f.at("iterations");
        frame.engine = engineFromName(f.at("engine"));
        frame.group = f.at("group");
        p->frames.push_back(frame);
    }
    p->groups.clear();
    for (const json &g : j.at("groups"))
        p->groups.push_back({g.at("first").get<int>() - 1, g.at("last").get<int>() - 1, engineFromName(g.at("engine"))});
    return true;
}

} // namespace

std::string planPath(const std::string &folder)
{
    return folder + "/plan.json";
}

bool inShard(int index, int shard, int shards)
{
    // The index counts from 0: shard 2 of 3 takes indices 1, 4 and 7, which are frames 2, 5 and 8.
    // The shards are disjoint and together cover the film.
    return index % shards == shard - 1;
}

bool makePlan(const PlanRequest &r, MoviePlan *plan, std::string *problem)
{
    // 10 seconds at 30 frames a second make 300 frames; 0.01 seconds at 30 round to 0 and are
    // refused.
    const double count = std::round(r.seconds * r.fps);
    if (!(count >= 2 && count <= MOST_FRAMES)) {
        *problem = "--seconds times --fps makes " + std::to_string(static_cast<long long>(count)) +
                   " frames; a movie has 2 to " + std::to_string(MOST_FRAMES);
        return false;
    }
    // The target is tried first, so that one too deep is reported by its width before any frame is
    // worked out.
    const int engine = engineFor(r.target, r.width, r.height, r.targetBudget);
    if (engine == ENGINE_NONE) {
        *problem = "the target's width of " + widthText(viewWidth(r.target)) +
                   " is deeper than this program draws at " + std::to_string(r.width) + " pixels across";
        return false;
    }
    ZoomEnds ends;
    ends.start = startView(r.width, r.height);
    ends.target = r.target;
    ends.targetBudget = r.targetBudget;
    ends.width = r.width;
    ends.height = r.height;
    ends.frames = static_cast<int>(count);
    // The easing is a share of the film, held to a quarter at each end: 1 second of 10 gives 0.1,
    // while 1 second of 2 would be 0.5 and becomes 0.25, which the plan records as 0.5 seconds.
    ends.easeShare = std::fmin(0.25, r.ease / r.seconds);

    MoviePlan &p = *plan;
    // Starts from an empty plan, so nothing of an earlier one stays. When a frame is refused
    // below, *plan holds the frames before it and is not to be used.
    p = MoviePlan();
    p.width = r.width;
    p.height = r.height;
    p.fps = r.fps;
    p.seconds = r.seconds;
    p.ease = ends.easeShare * r.seconds;
    p.target = r.target;
    p.targetBudget = r.targetBudget;
    p.colouring = r.colouring;
    for (int i = 0; i < ends.frames; i++) {
        PlannedFrame f;
        f.view = frameView(ends, i);
        f.budget = frameBudget(ends, f.view);
        f.engine = engineFor(f.view, r.width, r.height, f.budget);
        // The limit depends on the engine chosen for this very frame, so it can change along the
        // zoom.
        const uint32_t most = f.engine == ENGINE_DEEP ? DEEP_MAX_BUDGET : MOST_BUDGET;
        if (f.budget > most) {
            *problem = "frame " + std::to_string(i + 1) + " would need a budget of " + std::to_string(f.budget) +
                       " iterations, more than the " + engineName(f.engine) + " engine's " + std::to_string(most);
            return false;
        }
        p.frames.push_back(f);
    }
    // Needs the view, budget and engine of every frame, so it comes after the loop.
    groupFrames(&p);
    return true;
}

std::string planText(MoviePlan *plan)
{
    json j = contentJson(*plan);
    // The digest is taken of the compact dump without the digest key, while the file is indented.
    // readPlan parses and dumps compactly again, so white space between values does not count.
    plan->digest = digestOf(j.dump());
    j["digest"] = plan->digest;
    return j.dump(1) + "\n";
}

bool readPlan(const std::string &folder, MoviePlan *plan, std::string *problem)
{
    const std::string path = planPath(folder);
    std::ifstream in(path);
    if (!in) {
        *problem = "cannot read the plan '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    try {
        json j = json::parse(text.str());
        const std::string digest = j.at("digest");
        // The digest was computed before this key was added, so the key has to go before the
        // content is hashed again.
        j.erase("digest");
        if (digestOf(j.dump()) != digest) {
            why = "its contents do not match its digest (edited or damaged)";
        } else if (planFromJson(j, plan, &why)) {
            plan->digest = digest;
            // makePlan makes no film of fewer than two frames, and the renderer needs a real size.
            if (plan->frames.size() < 2 || plan->width < 1 || plan->height < 1)
                why = "it has no frames";
            else
                return true;
        }
    } catch (const json::exception &e) {
        // A syntax error, a missing key and a value of the wrong type all end here and become a
        // refusal that names the file.
        why = std::string("it is not a plan (") + e.what() + ")";
    }
    *problem = "the plan '" + path + "' is refused: " + why;
    return false;
}
