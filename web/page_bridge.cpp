/*
 * Carries calls and data between the C++ program and the page's script. The EM_JS and EM_ASYNC_JS
 * functions hold the JavaScript side, where pointers are byte offsets into the program's memory;
 * the functions of mg::page wrap them and turn views, optionals and durations into pointers,
 * lengths and numbers. Text going out is either zero-terminated or sent with its length, and text
 * coming in is measured first and then copied into a buffer of that size. The EM_ASYNC_JS calls
 * suspend the program until their promise settles, while the others return without letting the
 * browser run.
 */
#include "web/page_bridge.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

namespace mg::page {

namespace {

// clang-format off
EM_JS(void, jsTimeOfDay, (int* parts), {
  const now = new Date();
  HEAP32[(parts >> 2) + 0] = now.getHours();
  HEAP32[(parts >> 2) + 1] = now.getMinutes();
  HEAP32[(parts >> 2) + 2] = now.getSeconds();
  HEAP32[(parts >> 2) + 3] = Math.floor(now.getMilliseconds() / 10);
});

// Gives -1 for a missing parameter, so that one present but empty, with length 0, can be told from
// it. The length counts UTF-8 bytes without the final zero.
EM_JS(int, jsParameterLength, (const char* name), {
  const value = mathgalleryPage.parameter(UTF8ToString(name));
  return value === null ? -1 : lengthBytesUTF8(value);
});

EM_JS(void, jsParameter, (const char* name, char* buffer, int size), {
  stringToUTF8(mathgalleryPage.parameter(UTF8ToString(name)) || "", buffer, size);
});

EM_JS(int, jsParameterCount, (const char* name), {
  return mathgalleryPage.parameterCount(UTF8ToString(name));
});

EM_JS(void, jsBegin, (const char* catalogue, int first, int last, const char* clock,
                      double countLength), {
  mathgalleryPage.begin(JSON.parse(UTF8ToString(catalogue)), first, last, UTF8ToString(clock),
                        countLength);
});

EM_JS(void, jsShowingDemo, (int number), { mathgalleryPage.showingDemo(number); });

// The text comes from a string_view, which need not end in a zero, so the length bounds the read.
EM_JS(void, jsSetPace, (double countLength, const char* speed, int length), {
  mathgalleryPage.setPace(countLength, UTF8ToString(speed, length));
});

EM_JS(void, jsSetFrozen, (int frozen), { mathgalleryPage.setFrozen(frozen !== 0); });

// Passes a view of the program's memory, not a copy: the page has to take the pixels before this
// call returns, as the caller may overwrite them afterwards.
EM_JS(void, jsPresent, (const std::uint32_t* rgba, int width, int height), {
  mathgalleryPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

// Unlike subarray, slice copies, so the page keeps its own pixels even after the caller has freed
// the buffer.
EM_JS(void, jsSavePicture, (const std::uint32_t* rgba, int width, int height), {
  mathgalleryPage.savePicture(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});

EM_JS(int, jsFramePending, (), { return mathgalleryPage.framePending() ? 1 : 0; });

EM_ASYNC_JS(void, jsWaitForPaint, (), { await mathgalleryPage.waitForPaint(); });

EM_ASYNC_JS(void, jsSleep, (double milliseconds), { await mathgalleryPage.sleep(milliseconds); });

EM_ASYNC_JS(void, jsYield, (), { await mathgalleryPage.yieldToBrowser(); });

// Only peeks, so the key stays queued for the calls that follow. A key with an empty name gives 0,
// and -1 means that none is waiting.
EM_JS(int, jsKeyLength, (), {
  const key = mathgalleryPage.peekKey();
  return key === null ? -1 : lengthBytesUTF8(key.name);
});

EM_JS(int, jsKeyDemo, (), {
  const key = mathgalleryPage.peekKey();
  return key === null ? 0 : key.demo || 0;
});

// Removes the key and reads it without a null check, so call it only after jsKeyLength has found
// one.
EM_JS(int, jsTakeKey, (char* buffer, int size), {
  const key = mathgalleryPage.takeKey();
  stringToUTF8(key.name, buffer, size);
  return key.repeat ? 1 : 0;
});

EM_JS(void, jsDiscardKeys, (), { mathgalleryPage.discardKeys(); });

EM_JS(void, jsSetStatus, (const char* text, int length), {
  mathgalleryPage.setStatus(UTF8ToString(text, length));
});

// hasTrace keeps an empty trace apart from none, which reaches the page as null. The trace is
// decoded over its exact byte range, so a zero byte inside does not cut it short as it would the
// message.
EM_JS(void, jsFinished, (const char* outcome, const char* message, int messageLength,
                         int hasTrace, const char* trace, int traceLength, int awaitingKey), {
  const text = hasTrace ? new TextDecoder().decode(HEAPU8.subarray(trace, trace + traceLength))
                        : null;
  mathgalleryPage.finished(UTF8ToString(outcome), UTF8ToString(message, messageLength), text,
                           awaitingKey !== 0);
});

EM_JS(void, jsRefuse, (const char* message, int length), {
  mathgalleryPage.refuse(UTF8ToString(message, length));
});

EM_JS(int, jsWantsSnapshots, (), { return mathgalleryPage.wantsSnapshots() ? 1 : 0; });

EM_ASYNC_JS(void, jsSnapshotTaken, (int number), { await mathgalleryPage.snapshotTaken(number); });
// clang-format on

bool needsEscape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

// A string as a JSON string: quoted, with quotes, backslashes and control
// characters escaped; other UTF-8 passes as it is, each run between two escapes
// appended at once (the page starts sooner than with a call for every character).
std::string jsonString(std::string_view text) {
  std::string json = "\"";
  // Room for the text and its two quotes; escapes may still make the string grow.
  json.reserve(text.size() + 2);
  for (auto run = text.begin(); run != text.end();) {
    // needsEscape compares bytes as unsigned, so UTF-8 bytes from 0x80 up stay in the run instead
    // of passing for control characters.
    const auto escaped = std::find_if(run, text.end(), needsEscape);
    json.append(run, escaped);
    if (escaped == text.end()) break;
    const char c = *escaped;
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      json += "\\u00";
      json += kHex[(c >> 4) & 15];
      json += kHex[c & 15];
    }
    // Continues after the escaped character. If that was the last one, run equals the end and the
    // loop stops; a"b gives a, then \", then b.
    run = escaped + 1;
  }
  return json + "\"";
}

// The catalogue as a JSON array of {number, name, title, explanation}.
std::string catalogueJson(std::span<const DemoInfo> catalogue) {
  std::string json = "[";
  for (const DemoInfo& demo : catalogue) {
    // Only the opening bracket is there before the first entry, so no comma precedes it; an empty
    // catalogue gives [].
    if (json.size() > 1) json += ",";
    json += "{\"number\":" + std::to_string(demo.number) + ",\"name\":" + jsonString(demo.name) +
            ",\"title\":" + jsonString(demo.title) +
            ",\"explanation\":" + jsonString(demo.explanation) + "}";
  }
  return json + "]";
}

// A double arrives in JavaScript as an ordinary number and holds whole nanoseconds exactly up to
// 2^53, about 104 days.
double nanoseconds(std::chrono::nanoseconds length) { return static_cast<double>(length.count()); }

}  // namespace

TimeOfDay localTimeOfDay() {
  int parts[4] = {};
  jsTimeOfDay(parts);
  return {parts[0], parts[1], parts[2], parts[3]};
}

std::optional<std::string> parameter(const char* name) {
  const int length = jsParameterLength(name);
  if (length < 0) return std::nullopt;
  // One byte more than the length, for the zero that stringToUTF8 writes: "é" has length 2 and
  // needs 3.
  std::vector<char> buffer(length + 1);
  jsParameter(name, buffer.data(), length + 1);
  return std::string(buffer.data(), length);
}

void present(const std::uint32_t* rgba, int width, int height) { jsPresent(rgba, width, height); }
void savePicture(const std::uint32_t* rgba, int width, int height) {
  jsSavePicture(rgba, width, height);
}
bool framePending() { return jsFramePending() != 0; }
void waitForPaint() { jsWaitForPaint(); }
void sleep(double milliseconds) { jsSleep(milliseconds); }
void yieldToBrowser() { jsYield(); }

int parameterCount(const char* name) { return jsParameterCount(name); }

void begin(std::span<const DemoInfo> catalogue, int first, int last, std::string_view clock,
           std::chrono::nanoseconds countLength) {
  // A string_view may lack the final zero that jsBegin relies on, hence the copy.
  const std::string clockText(clock);
  // The temporary JSON string lives until the call returns, and jsBegin has parsed it by then.
  jsBegin(catalogueJson(catalogue).c_str(), first, last, clockText.c_str(),
          nanoseconds(countLength));
}

void showingDemo(int number) { jsShowingDemo(number); }

void setPace(std::chrono::nanoseconds countLength, std::string_view speed) {
  jsSetPace(nanoseconds(countLength), speed.data(), static_cast<int>(speed.size()));
}

void setFrozen(bool frozen) { jsSetFrozen(frozen ? 1 : 0); }

std::optional<Key> takeKey() {
  const int length = jsKeyLength();
  if (length < 0) return std::nullopt;
  // Must come before jsTakeKey, which removes the key. Nothing suspends between the three calls,
  // so they all see the same oldest key.
  const int demo = jsKeyDemo();
  std::vector<char> buffer(length + 1);
  const bool repeat = jsTakeKey(buffer.data(), length + 1) != 0;
  return Key{std::string(buffer.data(), length), repeat, demo};
}

void discardKeys() { jsDiscardKeys(); }

void setStatus(std::string_view text) { jsSetStatus(text.data(), static_cast<int>(text.size())); }

void finished(std::string_view outcome, std::string_view message,
              const std::optional<std::string_view>& trace, bool awaitingKey) {
  // Only the outcome needs a terminated copy; the message and the trace travel with their lengths.
  const std::string outcomeText(outcome);
  jsFinished(outcomeText.c_str(), message.data(), static_cast<int>(message.size()), trace ? 1 : 0,
             trace ? trace->data() : nullptr, trace ? static_cast<int>(trace->size()) : 0,
             awaitingKey ? 1 : 0);
}

void refuse(std::string_view message) {
  jsRefuse(message.data(), static_cast<int>(message.size()));
}

bool wantsSnapshots() { return jsWantsSnapshots() != 0; }
void snapshotTaken(int number) { jsSnapshotTaken(number); }

}  // namespace mg::page
