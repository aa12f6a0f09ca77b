#pragma once
// Loads the game's pictures once and hands out sprites of them. A name is a path under the
// sprites folder without its extension ("bg/bg3", "ui/lock"); an .svg or a .png file of that
// name is loaded at its own size. A missing picture gives the checker placeholder and one log
// line naming it, once.

#include <map>
#include <memory>
#include <string>

#include "engine/render/sprite.h"

namespace lacq {

class SpriteLibrary {
public:
    explicit SpriteLibrary(std::string sprites_folder) : m_folder(std::move(sprites_folder)) {}

    // The whole picture as a sprite, pivot at its centre.
    Sprite get(const std::string& name);
    std::shared_ptr<Texture> texture(const std::string& name);
    const std::string& folder() const { return m_folder; }
    // Releases every texture (before the GL context goes).
    void clear() { m_textures.clear(); }

private:
    std::string m_folder;
    std::map<std::string, std::shared_ptr<Texture>> m_textures;
};

}  // namespace lacq
