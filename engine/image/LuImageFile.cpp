// Putting decoded pictures and masks into images, from streams and from file systems.
#include "engine/image/LuImageLoad.h"

#include "engine/base/LuFileSystem.h"
#include "engine/base/LuMemoryStream.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Creates an image or mask that is not created yet at x + width by y + height.
template <class Target>
void CreateToFit(Target& target, int32_t x, int32_t y, int32_t width, int32_t height, const char* failure)
{
    // An image or mask that is already created keeps its size, and the later PutRows clips the
    // picture to it.
    if (target.IsCreated()) {
        return;
    }
    // The sums are taken in 64 bits so a large x plus width cannot wrap; for example, x = -10 with
    // width 5 gives -5, which throws.
    const int64_t w = int64_t{x} + width;
    const int64_t h = int64_t{y} + height;
    if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX ||
        !target.SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h)) || !target.Create()) {
        throw std::runtime_error(failure);
    }
}

// Gives a loaded stream back to its file system whatever happens.
class LoadedFile {
public:
    // Load may give a null stream; callers check Stream() before use.
    LoadedFile(LuFileSystem& files, const LuStrA& name) : files_(files), stream_(files.Load(name)) {}
    ~LoadedFile()
    {
        // The stream is handed back only when one was loaded, on every path including a thrown
        // exception.
        if (stream_) {
            files_.CloseLoaded(stream_);
        }
    }
    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;
    LuMemoryStream* Stream() const { return stream_.get(); }

private:
    LuFileSystem& files_;
    std::unique_ptr<LuMemoryStream> stream_;
};

// Only PNG decoding is told whether a mask is wanted; BMP and JPEG never fill one.
bool Decode(int32_t kind, LuStream& stream, int32_t format, LuDecodedPicture& picture, bool wantMask)
{
    switch (kind) {
    case kLuImageBmp:
        return LoadBmp(stream, format, picture);
    case kLuImageJpeg:
        return LoadJpeg(stream, format, picture);
    case kLuImagePng:
        return LoadPng(stream, format, picture, wantMask);
    default:
        return false;
    }
}

}  // namespace

// Only the text after the last dot counts, and it must be exactly three characters: "a.Png" gives
// PNG, while "photo.jpeg" (four characters) and "a.bmp.txt" give none.
int32_t LuImageKindFromName(const char* name)
{
    if (name == nullptr) {
        return kLuImageNone;
    }
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) {
        return kLuImageNone;
    }
    // The zero-filled fourth byte ends the string for strcmp.
    char ext[4] = {};
    const size_t length = std::strlen(dot + 1);
    if (length != 3) {
        return kLuImageNone;
    }
    for (size_t i = 0; i < 3; ++i) {
        ext[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(dot[1 + i])));
    }
    if (std::strcmp(ext, "BMP") == 0) {
        return kLuImageBmp;
    }
    if (std::strcmp(ext, "JPG") == 0) {
        return kLuImageJpeg;
    }
    if (std::strcmp(ext, "PNG") == 0) {
        return kLuImagePng;
    }
    return kLuImageNone;
}

bool LoadImageFromStream(LuBaseImage& image, int32_t kind, LuStream& stream, int32_t x, int32_t y,
                         LuBaseAlpha* mask)
{
    // A mask made for a picture that then fails to load is let go again.
    const bool maskExisted = mask == nullptr || mask->IsCreated();
    try {
        LuDecodedPicture picture;
        // With the image as target, decoders may write rows straight into it instead of into the
        // picture's own buffer.
        picture.SetTarget(&image, x, y);
        // A mask passed with a BMP or JPEG is left untouched, and the load still succeeds.
        const bool wantMask = mask != nullptr && kind == kLuImagePng;
        picture.SetMaskTarget(wantMask ? mask : nullptr);
        if (!Decode(kind, stream, image.Format(), picture, wantMask)) {
            throw std::runtime_error("StreamLoad Error");
        }
        // Both flags are read before EndTarget, which lets the targets go.
        const bool imageDone = picture.WentToTarget();
        const bool maskDone = picture.MaskWentToTarget();
        picture.EndTarget();
        // When the rows did not go straight into the image, they are in picture.pixels and are
        // copied in here after the image is created to fit.
        if (!imageDone) {
            CreateToFit(image, x, y, picture.width, picture.height, "StreamLoad Error");
            if (!image.PutRows(x, y, picture.width, picture.height, picture.pixels.data())) {
                throw std::runtime_error("StreamLoad Error");
            }
        }
        if (wantMask && !maskDone) {
            CreateToFit(*mask, x, y, picture.width, picture.height, "StreamLoad Error");
            // The mask holds one byte per pixel, so its row pitch is the picture width.
            if (!mask->PutRows(x, y, picture.width, picture.height, picture.mask.data(), picture.width)) {
                throw std::runtime_error("StreamLoad Error");
            }
        }
        return true;
    } catch (const std::exception&) {
        // Only a mask that this call created is released; a mask that existed before is kept as it
        // was.
        if (!maskExisted && mask->IsCreated())
            mask->Release();
        return false;
    }
}

bool LoadImageFile(LuBaseImage& image, const LuStrA& name, int32_t x, int32_t y, LuFileSystem& files,
                   LuBaseAlpha* mask)
{
    // The extension is checked before the file system is asked for the file.
    const int32_t kind = LuImageKindFromName(name.c_str());
    if (kind == kLuImageNone) {
        return false;
    }
    try {
        LoadedFile file(files, name);
        if (file.Stream() == nullptr) {
            throw std::runtime_error("FileOpen Error");
        }
        // A failed inner load becomes an exception, so the catch below gives one false answer
        // while LoadedFile still hands the stream back.
        if (!LoadImageFromStream(image, kind, *file.Stream(), x, y, mask)) {
            throw std::runtime_error("FileLoad Error");
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CreateImageFromFile(const LuStrA& name, LuFileSystem& files, std::unique_ptr<LuImage>& image,
                         std::unique_ptr<LuAlpha>& mask)
{
    // Both outputs are cleared first, so any early return or exception leaves them empty.
    image.reset();
    mask.reset();
    const int32_t kind = LuImageKindFromName(name.c_str());
    if (kind == kLuImageNone) {
        return false;
    }
    try {
        LoadedFile file(files, name);
        if (file.Stream() == nullptr) {
            throw std::runtime_error("FileOpen Error");
        }
        auto newImage = std::make_unique<LuImage>();
        // The bytes per pixel are set before loading, so CreateToFit makes the uncreated image in
        // the screen's depth.
        newImage->SetBytesPerPixel(LuScreenBytesPerPixel());
        std::unique_ptr<LuAlpha> newMask;
        // A mask is made only for a PNG with alpha; PngBytesPerPixel reads the header, which is
        // why the stream is rewound before decoding.
        if (kind == kLuImagePng && PngBytesPerPixel(*file.Stream()) == 4) {
            newMask = std::make_unique<LuAlpha>();
        }
        file.Stream()->Rewind();
        if (!LoadImageFromStream(*newImage, kind, *file.Stream(), 0, 0, newMask.get())) {
            throw std::runtime_error("StreamLoad Error");
        }
        // The outputs are filled only after the load succeeded.
        image = std::move(newImage);
        mask = std::move(newMask);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadMaskFromStream(LuBaseAlpha& mask, LuStream& stream, int32_t x, int32_t y)
{
    try {
        LuDecodedPicture picture;
        // LoadAlpha refuses BMPs above 8 bits per pixel, and every non-BMP file.
        if (!LoadAlpha(stream, picture)) {
            throw std::runtime_error("StreamLoad Error");
        }
        CreateToFit(mask, x, y, picture.width, picture.height, "StreamLoad Error");
        // The answer of PutRows is returned as it is, unlike the image path, which throws on it.
        return mask.PutRows(x, y, picture.width, picture.height, picture.pixels.data(), picture.width);
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadMaskFile(LuBaseAlpha& mask, const LuStrA& name, LuFileSystem& files, int32_t x, int32_t y)
{
    try {
        // Unlike LoadImageFile, no extension is checked; the BMP header decides.
        LoadedFile file(files, name);
        if (file.Stream() == nullptr) {
            throw std::runtime_error("FileOpen Error");
        }
        if (!LoadMaskFromStream(mask, *file.Stream(), x, y)) {
            throw std::runtime_error("FileLoad Error");
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
