// Design files: every setting of a design, its envelope and its picture size
// as versioned JSON, so designs can be kept, scripted and rendered headless.
#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include "model/Design.h"
#include "render/Textures.h"

inline constexpr int kDesignVersion = 1;
inline constexpr int kMaxEnvelopeVertices = 10000;
inline constexpr int kMaxCoordinate = 100000;
// Designs are small; anything larger is not one of ours.
inline constexpr qint64 kMaxDesignFileBytes = 16 * 1024 * 1024;

// Parses a design. Omitted keys take their start values. Unknown keys, wrong
// types and out-of-range values fail with a message that names the key (and
// the range); out is only changed on success. Relative texture paths are
// resolved against baseDir. *hasEnvelope, when given, tells whether the file
// gave an envelope (lines or a preset) rather than leaving the start one.
bool ParseDesign(const QByteArray& json, const QString& baseDir, TDesign& out, QString* error,
                 bool* hasEnvelope = nullptr);
bool LoadDesignFile(const QString& path, TDesign& out, QString* error, bool* hasEnvelope = nullptr);

// Every key, always; texture paths are written as stored (absolute).
QByteArray DesignToJson(const TDesign& design);
// Writes the file whole or leaves an existing one untouched.
bool SaveDesignFile(const TDesign& design, const QString& path, QString* error);

// Loads the picture files the design's surfaces name into textures (those not
// there yet) and checks its gallery indices. Only a surface that shows a
// texture must have one: a colour surface that names an unreadable picture
// is no error. Fails, adding nothing, with *error naming the file or index.
bool LoadDesignTextures(const TDesign& design, TTextureSet& textures, QString* error);

// One key of the file: where it sits, how it is read and written. The reader
// and the writer both walk this table, so a key is spelled once.
struct TDesignField {
  QString section;  // "shadow"; every key sits in a section
  QString key;      // "density"
  // Applied before the other keys of the section (a preset, which explicit
  // keys then override), in table order.
  bool first = false;
  // Reads the value into the design; false with *error naming the key path.
  std::function<bool(const QJsonValue& value, const QString& path, const QString& baseDir, TDesign& design,
                     QString* error)>
      read;
  // The value to write; empty for keys that are only read (presets).
  std::function<QJsonValue(const TDesign& design)> write;
};
const std::vector<TDesignField>& DesignFields();
