/*
 * Creates and fills GL textures from image files, encoded bytes, raw pixels or a deferred
 * callback, and substitutes a checker when the input is unusable. New storage is made in
 * allocate(); upload() overwrites storage of the same size in place and otherwise goes back to
 * allocate(). A pending texture owns a GL name but no storage until upload() runs, either from
 * outside or through id() and fetch_now(). Changes of contents, filter or wrap draw a new number
 * from one unsynchronised counter shared by all textures.
 */
#include "engine/render/texture.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace lacq {
namespace {

// Textures live on the main thread, as every GL call.
uint64_t g_last_version = 0;

}  // namespace

// Incrementing before the assignment makes the first version 1, so 0 stays the value of a texture
// that has not been through here.
void Texture::mark_changed() { m_version = ++g_last_version; }

std::shared_ptr<Texture> Texture::placeholder(const std::string& name) {
    auto texture = std::make_shared<Texture>(Texture::placeholder_image());
    texture->m_placeholder = true;
    texture->set_filter(FilterMode::Point);
    texture->set_wrap(WrapMode::Repeat);
    texture->set_name(name);
    return texture;
}

// Scales by integer division: in a texture 100 wide, x = 12 reads checker column 0 (96 / 100), x =
// 13 column 1 (104 / 100) and x = 99 column 7 (792 / 100), so the index never reaches 8. A zero
// width or height becomes 1.
void Texture::upload_placeholder() {
    Image cells = placeholder_image();
    Image image(std::max(m_width, 1), std::max(m_height, 1));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.set_pixel(x, y, cells.pixel(x * 8 / image.width(), y * 8 / image.height()));
    upload(image);
    // upload() clears this flag, so it has to be raised after that call.
    m_placeholder = true;
    set_filter(FilterMode::Point);
    set_wrap(WrapMode::Repeat);
}

// make_shared needs a public constructor; the Key argument, which only Texture can create, keeps
// other code from using it.
std::shared_ptr<Texture> Texture::pending(int width, int height, std::function<void(Texture&)> fetch) {
    auto texture = std::make_shared<Texture>(Key{}, width, height);
    texture->m_fetch = std::move(fetch);
    return texture;
}

Texture::Texture(const Key&, int width, int height)
    : m_texture(GlTexture::make()), m_width(std::max(width, 0)), m_height(std::max(height, 0)) {
    mark_changed();
}

// The callback must upload before it calls id() on this texture: m_fetch is still set while it
// runs, so id() would enter here again.
void Texture::fetch_now() const {
    // A copy: the upload it makes clears the member while it runs, and the texture stays
    // pending for whoever looks while it is fetched.
    std::function<void(Texture&)> fetch = m_fetch;
    auto& self = const_cast<Texture&>(*this);
    fetch(self);
    // Covers a callback that returned without uploading; with m_fetch still set, the next id()
    // would run it again.
    m_fetch = nullptr;
    // Whatever became of the fetch, nothing draws a texture without storage: transparent then.
    if (!m_allocated) self.upload(Image(m_width, m_height));
}

Texture::Texture(int width, int height) : m_texture(GlTexture::make()) {
    // Zeroed storage: a new texture reads as transparent black on every driver, not just Mesa.
    Image blank(width, height);
    allocate(width, height, blank.pixels().data());
}

Texture::Texture(const Image& image) : m_texture(GlTexture::make()) {
    allocate(image.width(), image.height(), image.pixels().data());
}

// Binds through m_texture.id(), as the public id() would start a pending texture's fetch.
void Texture::allocate(int width, int height, const void* data) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_allocated = true;
    mark_changed();
    glBindTexture(GL_TEXTURE_2D, m_texture.id());
    // Rows are tightly packed; the default 4-byte alignment is right for RGBA8 already, but say so.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    GLint filter = m_filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wrap = m_wrap == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    // GL's default minifying filter expects mipmaps, and only level 0 is specified here, so the
    // texture would be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture::upload(const Image& image) {
    m_fetch = nullptr;
    // A 64 x 64 image sent to a 64 x 64 texture reuses its storage; a 32 x 64 one, an empty one or
    // the first upload of a pending texture goes to allocate().
    if (m_allocated && image.width() == m_width && image.height() == m_height && !image.empty()) {
        glBindTexture(GL_TEXTURE_2D, m_texture.id());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels().data());
        glBindTexture(GL_TEXTURE_2D, 0);
        mark_changed();
    } else {
        allocate(image.width(), image.height(), image.pixels().data());
    }
    m_placeholder = false;
}

// The mode is kept in m_filter as well, so allocate() applies it again whenever storage is made.
void Texture::set_filter(FilterMode mode) {
    m_filter = mode;
    mark_changed();
    GLint filter = mode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glBindTexture(GL_TEXTURE_2D, m_texture.id());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture::set_wrap(WrapMode mode) {
    m_wrap = mode;
    mark_changed();
    GLint wrap = mode == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glBindTexture(GL_TEXTURE_2D, m_texture.id());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
}

Image Texture::placeholder_image() {
    Image image(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.set_pixel(x, y, ((x / 2 + y / 2) % 2 == 0) ? Color32{255, 0, 255, 255} : Color32{255, 255, 255, 255});
    return image;
}

std::shared_ptr<Texture> Texture::load(const std::string& path, int width, int height) {
    std::string error;
    std::optional<Image> image = Image::load_file(path, width, height, &error);
    if (!image) {
        log_error("Couldn't load texture '{}' ({}); using the placeholder", path, error);
        return placeholder(path);
    }
    auto texture = std::make_shared<Texture>(*image);
    texture->set_name(path);
    return texture;
}

std::shared_ptr<Texture> Texture::from_encoded(std::span<const uint8_t> bytes, const std::string& what) {
    std::string error;
    std::optional<Image> image = Image::decode(bytes, &error);
    if (!image) {
        log_error("Couldn't decode texture '{}' ({}); using the placeholder", what, error);
        return placeholder(what);
    }
    auto texture = std::make_shared<Texture>(*image);
    texture->set_name(what);
    return texture;
}

std::shared_ptr<Texture> Texture::from_pixels(int width, int height, std::span<const uint8_t> rgba) {
    // The sign tests come first because a negative int turns into a huge size_t. Widening before
    // the multiplication keeps the product out of int range limits; a 2 x 2 picture needs exactly
    // 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log_error("Texture from pixels: {} bytes do not make a {}x{} RGBA8 picture; using the placeholder",
                  rgba.size(), width, height);
        return placeholder("pixels");
    }
    Image image(width, height);
    std::copy(rgba.begin(), rgba.end(), image.pixels().begin());
    return std::make_shared<Texture>(image);
}

}  // namespace lacq
