#pragma once

#include "gfx/CairoHandle.h"
#include "model/IRGeometry.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class DKPicture;
class IRTargetLayer;
class dictionaryWrapper;
namespace gfx {
class ImageMask;
}

// What renderings learn about layers and keep for the next renderings: the rectangle a text
// layer measured in the editor, the picture an image layer showed, a colourised picture drawn
// at a pixel size before its tint, an artwork mask at its full size. Drawing changes no model
// record; all it learns goes here, so one document can be drawn by several renderings at once,
// each with a cache of its own.
//
// Entries belong to layer objects: the entry of a layer that no longer exists is never found
// (another layer made at the same address starts afresh), and is dropped at the next change.
// A cache serves one rendering at a time; renderings on other threads keep their own.
class IRRenderCache {
public:
  // A colourised picture at one pixel size, before its tint.
  struct Untinted {
    const DKPicture* picture = nullptr;
    int width = 0, height = 0;
    gfx::CairoSurface pixels;
  };

  // The text rectangle of the layer's last drawing in the editor (picture coordinates); zero
  // before any.
  IRRect textRect(const IRTargetLayer& layer) const;
  void setTextRect(const IRTargetLayer& layer, const IRRect& rect);

  // The picture an image layer showed in its last drawing; nil before any.
  std::shared_ptr<DKPicture> shownPicture(const IRTargetLayer& layer) const;
  void setShownPicture(const IRTargetLayer& layer, std::shared_ptr<DKPicture> picture);

  // The layer's picture kept at a pixel size before tinting; nil when none is kept for that
  // picture and size.
  const Untinted* untinted(const IRTargetLayer& layer, const DKPicture& picture, int width,
                           int height) const;
  void keepUntinted(const IRTargetLayer& layer, Untinted pixels);

  // The full-size mask made from the artwork `maskName` for the layer: nil when none was made
  // yet; a made mask may itself be nil (no such artwork), which is not tried again.
  const std::shared_ptr<const gfx::ImageMask>* fullMask(const IRTargetLayer& layer,
                                                        const std::string& maskName) const;
  void keepFullMask(const IRTargetLayer& layer, const std::string& maskName,
                    std::shared_ptr<const gfx::ImageMask> mask);

  // How many layers have entries (tests).
  std::size_t layerCount() const { return mEntries.size(); }

private:
  struct Entry {
    // The layer the entry was made for; a layer that is not owned by a shared pointer is
    // matched by its address alone.
    std::weak_ptr<const dictionaryWrapper> owner;
    bool owned = false;
    std::optional<IRRect> textRect;
    std::shared_ptr<DKPicture> shownPicture;
    std::optional<Untinted> untinted;
    std::optional<std::string> maskName;
    std::shared_ptr<const gfx::ImageMask> fullMask;
  };

  const Entry* find(const IRTargetLayer& layer) const;
  // The layer's entry, made afresh when there is none or it belonged to a layer now gone.
  Entry& entry(const IRTargetLayer& layer);

  std::map<const IRTargetLayer*, Entry> mEntries;
};
