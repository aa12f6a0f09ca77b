// Pictures: PNG and SVG bytes as the sprite library decodes them, any picture through
// SDL_image, and the capture's read-back from the data folder. The first byte picks the way.
#include "engine/render/image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lacq;
    fuzz::quiet_environment();
    if (size == 0) return 0;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    std::string error;
    switch (data[0] % 4) {
    case 0: (void)Image::decode_png(bytes, &error); break;
    case 1:
        if (auto side = Image::svg_size(bytes)) (void)side;
        (void)Image::decode_svg(bytes, 0, 0, &error);
        (void)Image::decode_svg(bytes, 64, 48, &error);
        break;
    case 2: (void)Image::decode(bytes, &error); break;
    default: {
        std::string path = fuzz::write_scratch("abc.png", fuzz::as_text(bytes.data(), bytes.size()));
        (void)Image::load_png_file(path, &error);
        break;
    }
    }
    return 0;
}
