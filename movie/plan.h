// A movie's plan: every frame's view, budget and colouring, and the
// groups of frames one reference orbit serves; kept as DIR/plan.json.
//
// The file carries a digest of its own contents, so that a plan edited by
// hand (or damaged) is refused by name instead of drawing frames that no
// longer join the others; each frame's PNG carries the plan's digest and
// its own number (movie/frame_file.h).
#pragma once

#include "view/view.h"

#include <cstdint>
#include <string>
#include <vector>

// How the frames are coloured, as the plan keeps it: the colouring's
// options as they would be given on the command line, and the samples a
// pixel.
struct MovieColouring {
    std::vector<std::string> arguments; // e.g. {"--palette", "fire", "--density", "64"}
    int samples = 1;
};

struct PlannedFrame {
    ExploreView view;
    uint32_t budget = 0;
    int engine = 0; // explore/frame.h's ENGINE_*
    int group = 0;  // index into MoviePlan::groups
};

// A run of frames drawn by one engine; for the deep engine, the frames
// one reference orbit serves when they are drawn in order.
struct FrameGroup {
    int first = 0, last = 0; // frame indices, inclusive
    int engine = 0;
};

struct MoviePlan {
    int width = 0, height = 0;
    double fps = 0, seconds = 0, ease = 0;
    ExploreView target;
    uint32_t targetBudget = 0; // 0: the automatic rule
    MovieColouring colouring;
    std::vector<PlannedFrame> frames;
    std::vector<FrameGroup> groups;
    std::string digest; // of the file's contents; set by planText and readPlan
};

// What `plan` is asked for.
struct PlanRequest {
    ExploreView target;
    uint32_t targetBudget = 0;
    int width = 1920, height = 1080;
    double fps = 30, seconds = 10;
    double ease = 1; // seconds at each end, held to a quarter of the film
    MovieColouring colouring;
};

// The bounds of a plan.
constexpr int MOST_FRAMES = 999999;
constexpr int MOST_SIDE = 16384;
constexpr double MOST_FPS = 240;

// Builds the plan. False with one line in *problem when the request asks
// for what cannot be drawn (a target beyond the engines, a budget above
// what the engine holds, too many frames).
bool makePlan(const PlanRequest &request, MoviePlan *plan, std::string *problem);

// The plan's file text (JSON); sets plan->digest.
std::string planText(MoviePlan *plan);

// Reads DIR/plan.json. False with one line naming the file in *problem
// when it is missing, unreadable, not a plan, or tampered with.
bool readPlan(const std::string &folder, MoviePlan *plan, std::string *problem);

// "DIR/plan.json".
std::string planPath(const std::string &folder);

// The frames of shard K of N (K from 1): those whose number, counted
// from 1, leaves K - 1 when divided by N; spread over the whole film so
// that every shard gets deep frames and shallow ones alike.
bool inShard(int index, int shard, int shards);
