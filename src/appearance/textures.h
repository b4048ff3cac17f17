#pragma once
// The twelve textures a look can lay over its wallpaper: small tiles repeated over the window.
// A tile is drawn once, in white for a dark look and in black for a light one, on a transparent
// ground; the wallpaper scales it and sets its opacity. The noisy tiles (paper, grain, linen,
// brushed metal) use a fixed seed, so every texture is the same on every run.

#include <QImage>
#include <QString>
#include <vector>

namespace cellora {

struct TextureKind {
    const char* id;
    const char* label;  // as the Background page shows it
    int tile;           // tile size in pixels
};
// The textures in the order of the Background page.
const std::vector<TextureKind>& textures();
// The texture with this id, or null.
const TextureKind* findTexture(const QString& id);

// The Park–Miller minimal standard generator: state × 16807 modulo 2147483647, giving state /
// 2147483647.
class SeededRandom {
  public:
    explicit SeededRandom(int64_t seed) : state_(seed) {}
    double next() {
        state_ = state_ * 16807 % 2147483647;
        return double(state_) / 2147483647.0;
    }

  private:
    int64_t state_;
};

// A speck of noise: where it lies on the tile and how strongly it shows.
struct Speck {
    double x, y, opacity;
};
// `count` specks over a tile, from the seed 7919 each time: for each, the opacity 0.08 + 0.3 r,
// then x and y as r × tile size.
std::vector<Speck> noiseSpecks(int tile, int count);

// The tile of a texture for a dark or light look, drawn once and kept; a null image for an
// unknown id.
QImage textureTile(const QString& id, bool dark);

}  // namespace cellora
