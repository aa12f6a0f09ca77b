#pragma once
// Enters the engine's own components (widgets, renderers, cameras, audio players, animations)
// into the type registry under the names scene files use: "Canvas", "Image", "Text", "Button",
// "Toggle", "ToggleGroup", "Camera", "SpriteRenderer", "MeshRenderer", "AudioPlayer", the clip
// player "Animation", the preset tween "TweenAnimation", and the driver's probes "ClickProbe"
// and "DragProbe".

namespace lacq::scene {

void register_engine_types();

}  // namespace lacq::scene
