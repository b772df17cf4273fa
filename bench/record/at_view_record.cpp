/*
 * Builds the JSON tree of an --at view, with the macros converting the nested kernel and deep
 * records under their member names, so renaming a member changes its key in the file.
 */
#include "record/at_view_record.h"

using nlohmann::json;

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AtKernelRecord, kernel, frames_per_second, frames_per_second_of_runs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AtDeepRecord, reference_seconds, skipped_share, perturbed_steps_per_pixel,
                                   restarts_per_pixel, proved_share)

json atViewToJson(const AtViewRecord &v)
{
    json view = {{"re", v.re},
                 {"im", v.im},
                 {"view_width", v.view_width},
                 {"budget", v.budget},
                 {"engine", v.engine},
                 {"frames", v.frames},
                 {"warmup_frames", v.warmup_frames},
                 {"repeat", v.repeat},
                 {"kernels", v.kernels}};
    // The "deep" and "check" keys are left out unless their flags are set, so a reader can tell
    // absent figures from zeros.
    if (v.deep)
        view["deep"] = v.deep_frame;
    if (v.checked)
        view["check"] = v.check;
    return {{"schema", v.schema}, {"context", contextToJson(v.context)}, {"at_view", view}};
}
