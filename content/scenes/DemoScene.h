#pragma once

namespace content {

// A small scene that shows the engine at work: a ball bouncing on a turning ring of segments,
// with a trigger in the ring's gap.
void RegisterDemoScene();

}  // namespace content
