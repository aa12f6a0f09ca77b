/*
 * Declares engine classes so headers can refer to them without their definitions.
 */
#pragma once

namespace lacq {

class Application;
class Behaviour;
class Component;
class PrefStore;
class Random;
class Routine;
class SceneObject;
class Time;
class Transform;
class World;

}  // namespace lacq
