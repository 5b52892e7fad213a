#pragma once

namespace platform {

// What one frame cost the GPU front end; the frame-stats report averages these.
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int renderers = 0;  // mesh renderers drawn after culling
    int instancedGroups = 0;
    int widgets = 0;

    void Reset() { *this = RenderStats{}; }
};

}  // namespace platform
