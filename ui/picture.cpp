/*
 * Loads an image resource, turns it into a top-down 32-bit DIB section at a given DPI, and paints
 * that bitmap as repeated tiles. DecodePictureResource runs a chain of Windows Imaging Component
 * objects: a memory stream, a decoder, the first frame, an optional Fant scaler, and a converter
 * to BGRA. It then copies the pixels into the section, and returns nothing as soon as any step
 * fails. DrawTiled takes the resulting Picture's bitmap and size and copies it, tile by tile, over
 * an area.
 */
#include "ui/picture.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstring>

namespace vevidav::ui {

using Microsoft::WRL::ComPtr;

std::optional<Picture> DecodePictureResource(HMODULE module, int id, int dpi) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  auto* bytes = static_cast<BYTE*>(LockResource(loaded));
  DWORD size = SizeofResource(module, found);
  // A missing resource, a failed lock or a zero-length resource all end here with nothing, before
  // COM is touched.
  if (!bytes || size == 0) return std::nullopt;

  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICBitmapScaler> scaler;
  ComPtr<IWICFormatConverter> converter;
  // Each step runs only if the one before it succeeded; the first failure returns nothing, and the
  // ComPtrs release whatever was already created. Only frame 0 is taken, so an image with several
  // frames shows its first.
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory))) ||
      FAILED(factory->CreateStream(&stream)) || FAILED(stream->InitializeFromMemory(bytes, size)) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)))
    return std::nullopt;
  // At 96 DPI the frame itself, so that the picture is exactly the JPEG's pixels.
  IWICBitmapSource* source = frame.Get();
  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0) return std::nullopt;
  // Scales only at a DPI other than 96, and a DPI of 0 or less is treated as 96. At 120 DPI a 480
  // by 300 frame becomes MulDiv(480, 120, 96) = 600 by 375.
  if (dpi > 0 && dpi != 96) {
    auto scaled = [dpi](UINT length) {
      return static_cast<UINT>(MulDiv(static_cast<int>(length), dpi, 96));
    };
    if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
        FAILED(scaler->Initialize(frame.Get(), scaled(width), scaled(height),
                                  WICBitmapInterpolationModeFant)))
      return std::nullopt;
    source = scaler.Get();
  }
  if (FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom)))
    return std::nullopt;
  // The size is read again from the converter, so the bitmap matches the scaled frame rather than
  // the original one.
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return std::nullopt;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as WIC delivers rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  Picture picture;
  picture.bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
  if (!picture.bitmap || !pixels) return std::nullopt;
  // A 32-bit row is width times 4 bytes, always a multiple of four, so the DIB's rows need no
  // padding and the buffer holds exactly stride times height bytes.
  UINT stride = width * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(pixels))))
    return std::nullopt;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  return picture;
}

void DrawTiled(HDC dc, const Picture& picture, const RECT& area, const RECT& paint) {
  UniqueDc memory(CreateCompatibleDC(dc));
  if (!memory) return;
  SelectScope select(memory.get(), picture.bitmap.get());
  // Tiles start at the area's top-left corner and step by the picture's size. Over an area 460
  // wide with a picture 200 wide, tiles begin at 0, 200 and 400, and each tile is copied whole.
  for (int top = area.top; top < area.bottom; top += picture.height) {
    for (int left = area.left; left < area.right; left += picture.width) {
      RECT tile{left, top, left + picture.width, top + picture.height};
      RECT meet;
      // A tile that does not meet the paint rectangle is skipped, so a small invalidated strip
      // costs one or two copies instead of the whole grid.
      if (!IntersectRect(&meet, &tile, &paint)) continue;
      BitBlt(dc, left, top, picture.width, picture.height, memory.get(), 0, 0, SRCCOPY);
    }
  }
}

}  // namespace vevidav::ui
