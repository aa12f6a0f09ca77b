#pragma once
// Forward declarations of the render module, so headers elsewhere can name its types without
// pulling in any GL header.

namespace lacq {

class Display;
class GraphicsDevice;
class Image;
class Immediate;
class Material;
class ReadableTexture;
class RenderTargetStack;
class RenderTexture;
class ScreenCapture;
class Shader;
class ShaderLibrary;
class SpriteBatch;
class Texture;
struct Color32;
struct DisplayOptions;

}  // namespace lacq
