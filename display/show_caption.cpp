/*
 * Joins the parts of a caption in a fixed order and puts the separator only between parts that are
 * present.
 */
#include "display/show_caption.h"

#include "demos/catalogue.h"
#include "demos/demos.h"

namespace mg {

namespace {

void addPart(std::string& caption, const std::string& part) {
  if (!caption.empty()) caption += " \u00b7 ";
  caption += part;
}

}  // namespace

std::string showCaption(const ShowStatus& status) {
  std::string caption;
  // A demo number outside 1 to kDemoCount adds no title, so demoInfo is asked only for numbers in
  // range.
  if (status.demo >= 1 && status.demo <= kDemoCount) {
    caption = std::to_string(status.demo) + "/" + std::to_string(kDemoCount) + " " +
              std::string(demoInfo(status.demo).title);
  }
  if (status.frozen) addPart(caption, "frozen");
  if (status.newCountLength) addPart(caption, speedText(*status.newCountLength));
  return caption;
}

std::string namedCaption(const ShowStatus& status) {
  const std::string caption = showCaption(status);
  return caption.empty() ? "mathgallery" : "mathgallery \u2014 " + caption;
}

}  // namespace mg
