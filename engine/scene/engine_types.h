#pragma once
// Enters the engine's own components (widgets, renderers, cameras, audio players) into the
// type registry under the names scene files use: "Canvas", "Image", "Text", "Button",
// "Toggle", "ToggleGroup", "Camera", "SpriteRenderer", "MeshRenderer", "AudioPlayer",
// "Animation" (keyframe clips) and "TweenAnimation" (a tween preset). The driver's probes
// are entered by automation::register_probes.

namespace lacq::scene {

void register_engine_types();

}  // namespace lacq::scene
