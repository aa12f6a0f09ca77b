#pragma once
// An engine module that takes part in the frame (input, rendering, capture, audio). The world
// calls every registered system at fixed points of the frame:
//
//   begin_frame   after main-thread completions, before start/update: input and widget events
//   render        after routines and delayed calls: cameras by depth, then overlay canvases
//   end_of_frame  after end-of-frame routines: screen captures
//   present       last: swap buffers
//
// Systems are registered by their owner and must outlive their registration.

namespace lacq {

class World;

class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void begin_frame(World&) {}
    virtual void render(World&) {}
    virtual void end_of_frame(World&) {}
    virtual void present(World&) {}
};

}  // namespace lacq
