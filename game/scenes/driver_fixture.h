#pragma once
// A small scene for the automation driver's own end-to-end tests, started with `--scene 9`;
// nothing in the game loads it. Under the canvas "FixtureCanvas":
//
//   "Back"        a button, covered at its centre by "Front", with the picture "BackBadge"
//                 at its left end
//   "Front"       a button with the label "FrontLabel"; each click counts in "Status"
//   "Locked"      a button that is not interactable
//   "Offscreen"   a button placed right of the screen
//   "Hidden"      an inactive panel with the label "HiddenLabel"
//   "DragArea"    logs "driverfixture: drag ..." lines with the frame of every drag move
//   "Status"      a text saying what was clicked last

namespace lacq {
class World;
}

namespace lacq::game {

constexpr int kDriverFixtureScene = 9;

void build_driver_fixture(World& world);

}  // namespace lacq::game
