// The names of the enumerated settings, one table each: the design file
// writes and reads the keys, the window's lists show the captions, and the
// command line's messages list the keys. A name is spelled here and nowhere
// else.
#pragma once

#include <cstddef>
#include <iterator>

#include <QString>
#include <QStringList>

#include "model/Settings.h"

template <typename E>
struct TEnumName {
  E value;
  const char* key;      // in design files; a number here is written as a JSON number
  const char* caption;  // in the window, exactly as its list shows it
};

template <typename E>
struct TEnumNames;  // specialised below: static constexpr TEnumName<E> entries[]

template <>
struct TEnumNames<TAlign> {
  static constexpr TEnumName<TAlign> entries[] = {{TAlign::Left, "left", "Left justified"},
                                                  {TAlign::Centred, "centred", "Centered"},
                                                  {TAlign::Right, "right", "Right-justified"}};
};
template <>
struct TEnumNames<TSurfaceKind> {
  static constexpr TEnumName<TSurfaceKind> entries[] = {
      {TSurfaceKind::Colour, "colour", "Colour"},
      {TSurfaceKind::Texture, "texture", "Texture"},
      {TSurfaceKind::OwnTexture, "ownTexture", "Own texture"}};
};
template <>
struct TEnumNames<TContourMode> {
  static constexpr TEnumName<TContourMode> entries[] = {
      {TContourMode::None, "none", "No deformation"},
      {TContourMode::Sine, "sine", "Sine deformation"},
      {TContourMode::Random, "random", "Random deformation"}};
};
template <>
struct TEnumNames<TProfile> {
  static constexpr TEnumName<TProfile> entries[] = {{TProfile::Flat, "flat", "flat"},
                                                    {TProfile::Linear, "linear", "Linear"},
                                                    {TProfile::Convex, "convex", "Convex"},
                                                    {TProfile::Concave, "concave", "Concave"}};
};
template <>
struct TEnumNames<TShadowDirection> {
  static constexpr TEnumName<TShadowDirection> entries[] = {{TShadowDirection::Straight, "0", "0\u00b0"},
                                                            {TShadowDirection::Left, "-45", "-45\u00b0"},
                                                            {TShadowDirection::Right, "45", "45\u00b0"}};
};
template <>
struct TEnumNames<TFrameStyle> {
  static constexpr TEnumName<TFrameStyle> entries[] = {
      {TFrameStyle::None, "0", "No frame"},
      {TFrameStyle::Coloured, "1", "Frame in a colour of your choice"},
      {TFrameStyle::Raised, "2", "Raised frame, light top left"},
      {TFrameStyle::Rim, "3", "Raised rim, solid inside"},
      {TFrameStyle::Flat, "4", "Flat frame of adjustable height"}};
};

template <typename E>
constexpr std::size_t EnumCount() {
  return std::size(TEnumNames<E>::entries);
}

// The entry of a value; the first entry for a value outside the table.
template <typename E>
constexpr const TEnumName<E>& EnumEntry(E value) {
  for (const TEnumName<E>& e : TEnumNames<E>::entries)
    if (e.value == value) return e;
  return TEnumNames<E>::entries[0];
}

template <typename E>
QString EnumKey(E value) {
  return QString::fromUtf8(EnumEntry(value).key);
}
template <typename E>
QString EnumCaption(E value) {
  return QString::fromUtf8(EnumEntry(value).caption);
}

// The value named by key; false when no entry has that key.
template <typename E>
bool EnumFromKey(const QString& key, E& out) {
  for (const TEnumName<E>& e : TEnumNames<E>::entries)
    if (key == QLatin1String(e.key)) {
      out = e.value;
      return true;
    }
  return false;
}

template <typename E>
QStringList EnumKeys() {
  QStringList keys;
  for (const TEnumName<E>& e : TEnumNames<E>::entries) keys << QString::fromUtf8(e.key);
  return keys;
}
template <typename E>
QStringList EnumCaptions() {
  QStringList captions;
  for (const TEnumName<E>& e : TEnumNames<E>::entries) captions << QString::fromUtf8(e.caption);
  return captions;
}

// The value at position index of its list (a combo box's current index);
// false outside the list.
template <typename E>
bool EnumFromIndex(int index, E& out) {
  if (index < 0 || std::size_t(index) >= EnumCount<E>()) return false;
  out = TEnumNames<E>::entries[index].value;
  return true;
}
template <typename E>
int EnumIndex(E value) {
  for (std::size_t i = 0; i < EnumCount<E>(); ++i)
    if (TEnumNames<E>::entries[i].value == value) return int(i);
  return 0;
}
