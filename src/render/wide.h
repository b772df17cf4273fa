// The wide kernels' frame path: the same frames as preMandel followed by
// mandelFloat or mandelDouble, bit for bit, with several groups of lanes in
// flight on every thread.
//
// What stays exactly as the SSE path has it: the groups (four float lanes,
// or two double lanes, formed from the same additions along each row,
// skipped blocks included), each group's own exit pass and its own budget
// of 239 passes, and the counts it leaves. What differs is only how the
// groups are scheduled: each thread keeps four vectors busy and, when a
// group leaves its slot, fills the slot with the next group of its work,
// across rows and chunks, so the vectors stay full until the thread's work
// runs out; and groups that the preview says will be short run in batches
// of their own, with no exit branch per group (render/wide_engine.h).
//
// One parallel region per frame, with the team OpenMP gives by default:
// the preview rows, a barrier, then the image rows. Both are handed out on
// demand in chunks of four consecutive rows, and the thread that takes
// image rows 4c .. 4c + 3 first writes row c of the filtered preview, the
// only row they consult (it needs preview rows c - 1 .. c + 1, complete
// after the barrier).
#pragma once

// One frame's shared state: the view, the next chunk of each pass, and
// which groups run in light batches rather than in the slots: those whose
// block escaped within lightCount passes in the preview. The schedule
// never changes the counts; lightCount only decides the speed.
struct WideJob {
    double xld, yld, xru, yru;
    int previewChunk;   // next chunk of four preview rows to hand out
    int passChunk;      // next chunk of four image rows
    unsigned lightCount;
};

// The light threshold frames are drawn with. Neighbouring points take
// similar numbers of passes where they escape that fast, so a batch of
// them ends at about the same time. Measured on the start view and the
// tour: 12 to 24 draw the tour alike, and 16 or less the start view 3 to 5 %
// faster than 24.
constexpr unsigned LIGHT_COUNT = 16;

// One thread's share of each pass of a wide kernel, taking chunks until
// none is left.
struct WidePasses {
    void (*preview)(WideJob *job);
    void (*floatPass)(WideJob *job);
    void (*doublePass)(WideJob *job);
};

// preMandel and the full pass of the given precision with a wide kernel's
// passes (of a kernel the processor has), then shows the frame.
void drawWideFrame(const WidePasses &passes, int precision, double xld, double yld, double xru, double yru);
