// vellaby-icons: rasterises the game's icon (an SVG drawn for it) into the PNG sizes desktops
// look for, so the installed launcher has sharp icons without committing pictures twice.
// Usage: vellaby-icons ICON.svg OUT_DIR NAME SIZE...   writes OUT_DIR/<size>/NAME.png

#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: vellaby-icons ICON.svg OUT_DIR NAME SIZE...\n");
    return 2;
  }
  const std::string svg = argv[1];
  const std::filesystem::path out = argv[2];
  int status = 0;
  const std::string name = argv[3];
  for (int i = 4; i < argc; ++i) {
    int size = 0;
    const std::string arg = argv[i];
    auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
    if (ec != std::errc() || end != arg.data() + arg.size() || size < 8 || size > 4096) {
      std::fprintf(stderr, "vellaby-icons: '%s' is not an icon size from 8 to 4096\n", arg.c_str());
      return 2;
    }
    SDL_RWops* rw = SDL_RWFromFile(svg.c_str(), "rb");
    if (!rw) {
      std::fprintf(stderr, "vellaby-icons: cannot read %s: %s\n", svg.c_str(), SDL_GetError());
      return 1;
    }
    SDL_Surface* picture = IMG_LoadSizedSVG_RW(rw, size, size);
    SDL_RWclose(rw);
    if (!picture) {
      std::fprintf(stderr, "vellaby-icons: %s is not a drawable SVG: %s\n", svg.c_str(), IMG_GetError());
      return 1;
    }
    std::error_code fsError;
    const auto dir = out / std::to_string(size);
    std::filesystem::create_directories(dir, fsError);
    const std::string png = (dir / (name + ".png")).string();
    if (IMG_SavePNG(picture, png.c_str()) != 0) {
      std::fprintf(stderr, "vellaby-icons: cannot write %s: %s\n", png.c_str(), IMG_GetError());
      status = 1;
    }
    SDL_FreeSurface(picture);
  }
  return status;
}
