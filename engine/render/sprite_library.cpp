#include "engine/render/sprite_library.h"

#include <filesystem>

#include "engine/render/texture.h"

namespace lacq {

std::shared_ptr<Texture> SpriteLibrary::texture(const std::string& name) {
    auto it = m_textures.find(name);
    if (it != m_textures.end()) return it->second;
    std::error_code ec;
    std::string base = m_folder + "/" + name;
    std::string path = std::filesystem::exists(base + ".svg", ec) ? base + ".svg" : base + ".png";
    std::shared_ptr<Texture> t = Texture::load(path);
    m_textures[name] = t;
    return t;
}

Sprite SpriteLibrary::get(const std::string& name) {
    Sprite s;
    s.texture = texture(name);
    s.rect = {0, 0, static_cast<float>(s.texture->width()), static_cast<float>(s.texture->height())};
    auto slash = name.find_last_of('/');
    s.name = slash == std::string::npos ? name : name.substr(slash + 1);
    return s;
}

}  // namespace lacq
