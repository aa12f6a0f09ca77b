#pragma once
// Easing curves shared by keyframe clips and tweens: each maps progress 0..1 onto 0..1
// (OutBack overshoots on the way, Step holds the start until the very end).

namespace lacq {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, Step };

float ease(Ease curve, float t);

}  // namespace lacq
