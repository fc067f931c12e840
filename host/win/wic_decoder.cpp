/*
 * Turns the bytes of one image file into tightly packed RGBA pixels through the Windows Imaging
 * Component. A decode joins a COM apartment, wraps the bytes in a stream, opens the codec for the
 * header's format, picks one frame by its area, converts it and copies it out. The first step that
 * fails ends the decode with a message, and no partial image is returned. Nothing is kept between
 * calls.
 */
#include "host/win/wic_decoder.h"

#include <windows.h>
// windows.h first: the COM headers depend on its types.
#include <objbase.h>
#include <wincodec.h>

#include "host/win/com_object.h"
#include "host/win/hresult_error.h"

namespace orvex::host::win {
namespace {

// The calling thread's COM apartment for as long as a decode takes: one of its own when it had
// none, else the one it has.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComApartment() {
    // Each successful CoInitializeEx, S_FALSE for an apartment already entered included, needs one
    // CoUninitialize. RPC_E_CHANGED_MODE entered nothing, so leaving then would undo somebody
    // else's call.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  // A thread already in a single-threaded apartment refuses a multithreaded one and keeps its
  // own, which does as well.
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

const GUID& containerOf(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return GUID_ContainerFormatPng;
    case ImageFormat::Jpeg:
      return GUID_ContainerFormatJpeg;
    case ImageFormat::Ico:
      return GUID_ContainerFormatIco;
  }
  return GUID_ContainerFormatPng;
}

std::string failure(const char* what, HRESULT result) {
  return damagedImageMessage(hresultError(what, result).text);
}

}  // namespace

std::expected<Image, std::string> WicDecoder::decode(std::span<const std::uint8_t> bytes,
                                                     const ImageHeader& header) const {
  // Declared before the COM references: locals are destroyed in reverse order, so the apartment is
  // left only after they are gone.
  ComApartment apartment;
  if (!apartment.usable())
    return std::unexpected(std::string("the image decoder is not available"));
  Ref<IWICImagingFactory> factory;
  HRESULT result =
      CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                       IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
  if (FAILED(result)) return std::unexpected(std::string("the image decoder is not available"));
  Ref<IWICStream> stream;
  // The stream does not copy the memory, so `bytes` must stay valid until the pixels have been
  // copied out.
  if (FAILED(result = factory->CreateStream(stream.put())) ||
      FAILED(result = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                                   static_cast<DWORD>(bytes.size())))) {
    return std::unexpected(failure("the bytes could not be read", result));
  }
  Ref<IWICBitmapDecoder> decoder;
  if (FAILED(result = factory->CreateDecoder(containerOf(header.format), nullptr, decoder.put())) ||
      FAILED(result = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand))) {
    return std::unexpected(failure("the decoder refused it", result));
  }
  UINT frames = 0;
  if (FAILED(result = decoder->GetFrameCount(&frames)) || frames == 0) {
    return std::unexpected(failure("it holds no image", result));
  }
  // The largest frame, each one's size checked before anything of its pixels is read.
  Ref<IWICBitmapFrameDecode> chosen;
  UINT width = 0, height = 0;
  for (UINT i = 0; i < frames; ++i) {
    Ref<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    if (FAILED(result = decoder->GetFrame(i, frame.put())) ||
        FAILED(result = frame->GetSize(&w, &h))) {
      return std::unexpected(failure("an image in it could not be read", result));
    }
    if (!imageSizeAllowed(w, h)) return std::unexpected(oversizedImageMessage(w, h));
    // The areas are compared in 64 bits, as 65536 x 65536 would wrap to 0 in a UINT. Frames of
    // 16x16, 48x48 and 32x32 have areas 256, 2304 and 1024, so the second is kept. On a tie the
    // earlier frame stays.
    if (!chosen || std::uint64_t{w} * h > std::uint64_t{width} * height) {
      chosen = std::move(frame);
      width = w;
      height = h;
    }
  }
  Ref<IWICBitmapSource> converted;
  if (FAILED(result = WICConvertBitmapSource(GUID_WICPixelFormat32bppRGBA, chosen.get(),
                                             converted.put()))) {
    return std::unexpected(failure("its pixels could not be converted", result));
  }
  // Four bytes a pixel and no padding between rows: 48x48 takes 48 * 48 * 4 = 9216 bytes, 192 a
  // row. Starting from size_t keeps the product out of 32-bit arithmetic.
  Image image{static_cast<int>(width), static_cast<int>(height),
              std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  // The conversion is done as pixels are asked for, so damaged pixel data may show up only here.
  // The null rectangle asks for the whole frame.
  if (FAILED(result = converted->CopyPixels(
                 nullptr, width * 4, static_cast<UINT>(image.rgba.size()), image.rgba.data()))) {
    return std::unexpected(failure("its pixels could not be read", result));
  }
  return image;
}

}  // namespace orvex::host::win
