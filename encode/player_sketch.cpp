#include "encode/player_sketch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "encode/c_array_writer.h"

namespace {

std::string hex2(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v & 0xFFu);
    return text;
}

// The start-up commands: display off, clock, multiplex for the height,
// offset 0, start line 0, then the panel's own supply and addressing, the
// column and row order that puts column 0 and page 0 top left, COM pins,
// contrast, precharge, VCOM level, follow the RAM, normal (not inverted),
// display on. Only page addressing (B0+page, column low and high nibble) is
// used for data, since the SH1106 knows no other.
std::string initCommands(PlayerPanel panel, unsigned height) {
    const std::string mux = hex2(height - 1);
    const std::string pins = height > 32 ? "0x12" : "0x02";
    std::string supply;
    switch (panel) {
        case PlayerPanel::Ssd1306:
            supply = "0x8D, 0x14, 0x20, 0x02, ";  // charge pump on; page addressing
            break;
        case PlayerPanel::Sh1106:
            supply = "0xAD, 0x8B, ";  // DC-DC on
            break;
        default:
            supply = "0x20, 0x02, ";  // external VCC; page addressing
            break;
    }
    return "0xAE, 0xD5, 0x80, 0xA8, " + mux + ", 0xD3, 0x00, 0x40, " + supply +
           "0xA1, 0xC8, 0xDA, " + pins + ", 0x81, 0xCF, 0xD9, 0xF1, 0xDB, 0x40, 0xA4, 0xA6, 0xAF";
}

}  // namespace

uint32_t playerCodeBytes(PlayerPanel panel) {
    // Measured, rounded up to even: a stream of odd length is padded a byte.
    switch (panel) {
        case PlayerPanel::Ssd1306:
        case PlayerPanel::Sh1106:
            return 10092;
        case PlayerPanel::Ssd1309:
            return 10090;
        case PlayerPanel::None:
            break;
    }
    return 0;
}

const char* playerPanelName(PlayerPanel panel) {
    switch (panel) {
        case PlayerPanel::Ssd1306:
            return "SSD1306";
        case PlayerPanel::Sh1106:
            return "SH1106";
        case PlayerPanel::Ssd1309:
            return "SSD1309";
        case PlayerPanel::None:
            break;
    }
    return "";
}

namespace {

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The length of the declaration's start at the line's start ("static ",
// "uint8_t ", ...), or 0.
size_t declarationStart(std::string_view line) {
    for (const std::string_view word :
         {"static ", "void ", "bool ", "int ", "unsigned ", "const ", "volatile "})
        if (line.substr(0, word.size()) == word) return word.size();
    // uint8_t, uint16_t, ...: "uint", one or more word characters, a space.
    if (line.substr(0, 4) != "uint") return 0;
    size_t at = 4;
    while (at < line.size() && isWordChar(line[at])) ++at;
    return at > 4 && at < line.size() && line[at] == ' ' ? at + 1 : 0;
}

// What a line declares at file scope: after a declaration's start, the last
// name before the first [, =, ; or (; after #define, the macro's name.
std::optional<std::string> declaredName(std::string_view line) {
    if (!line.empty() && line[0] == '#') {
        size_t at = 1;
        while (at < line.size() && isBlank(line[at])) ++at;
        if (line.substr(at, 6) != "define") return std::nullopt;
        at += 6;
        const size_t blanks = at;
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at == blanks) return std::nullopt;
        const size_t name = at;
        while (at < line.size() && isWordChar(line[at])) ++at;
        if (at == name) return std::nullopt;
        return std::string(line.substr(name, at - name));
    }
    const size_t start = declarationStart(line);
    if (start == 0) return std::nullopt;
    const size_t stop = line.find_first_of("[=;(", start);
    if (stop == std::string_view::npos) return std::nullopt;
    size_t end = stop;
    while (end > start && isBlank(line[end - 1])) --end;
    size_t begin = end;
    while (begin > start && isWordChar(line[begin - 1])) --begin;
    if (begin == end) return std::nullopt;
    return std::string(line.substr(begin, end - begin));
}

}  // namespace

std::vector<std::string> playerSketchFileScopeNames(const std::string& sketch) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at < sketch.size()) {
        size_t end = sketch.find('\n', at);
        if (end == std::string::npos) end = sketch.size();
        if (auto name = declaredName(std::string_view(sketch).substr(at, end - at)))
            names.push_back(std::move(*name));
        at = end + 1;
    }
    return names;
}

std::string playerSketchName(const std::string& dir) {
    std::filesystem::path folder = std::filesystem::absolute(dir).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    return folder.filename().string();
}

std::string playerSketchNameProblem(const std::string& name) {
    // What the Arduino IDE and arduino-cli accept as a sketch's name.
    const auto alnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (!name.empty() && name.size() <= 63 && alnum(name[0]) &&
        std::all_of(name.begin(), name.end(),
                    [&](char c) { return alnum(c) || c == '_' || c == '.' || c == '-'; }))
        return {};
    return "the Arduino IDE opens only sketches whose folder is named with letters, digits, _, "
           "- and ., starting with a letter or digit, at most 63 long";
}

std::string playerSketch(const OutputFile& file, const std::string& streamHeader) {
    const PlayerPanel panel = file.stream.player;
    const std::string prefix = cConstantPrefix(file.cArray.name);
    const std::string size = std::to_string(file.frameWidth) + "x" + std::to_string(file.frameHeight);
    std::string s;
    s += "/* Plays the clip in " + streamHeader + " on a " + playerPanelName(panel) + " " + size +
         " OLED over I2C at " + hex2(file.stream.playerAddress) +
         ", in a loop at its frame rate. Written by Glyphex.\n"
         " * Needs only the Arduino core and Wire: open this folder in the Arduino IDE,\n"
         " * pick the board, upload. Wire the panel's SDA and SCL to the board's. */\n";
    s += "#include <Arduino.h>\n#include <Wire.h>\n";
    s += "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n"
         "#define GLYPHEX_STREAM_READ(p) pgm_read_byte(p)\n#endif\n";
    s += "/* The panel's page memory is the only layout this plays: the decoder's\n"
         " * other layouts stay out of the flash. */\n#define GLYPHEX_STREAM_PAGES_ONLY\n";
    s += "#include \"glyphex_stream.h\"\n#include \"" + streamHeader + "\"\n\n";
    s += "/* A test harness marks the steps of a frame: 1 before decoding, 2 after,\n"
         " * 3 once the panel has it. Nothing on a board. */\n"
         "#ifndef GLYPHEX_PLAYER_MARK\n#define GLYPHEX_PLAYER_MARK(step)\n#endif\n\n";
    s += "static const uint8_t kPanelAddress = " + hex2(file.stream.playerAddress) + ";\n";
    s += std::string("/* ") +
         (panel == PlayerPanel::Sh1106
              ? "The SH1106's RAM is 132 columns wide; the glass shows columns 2..129."
              : "The panel's RAM is as wide as the glass.") +
         " */\n";
    s += "static const uint8_t kColumnOffset = " +
         std::string(panel == PlayerPanel::Sh1106 ? "2" : "0") + ";\n";
    s += "static const uint8_t kWidth = " + prefix + "_WIDTH;\n";
    s += "/* Wire buffers 32 bytes a transmission: a control byte and 31 of data. */\n"
         "static const uint8_t kChunk = 31;\n";
    s += "static const uint8_t kInit[] = {" + initCommands(panel, file.frameHeight) + "};\n\n";
    s += "static glyphex_stream stream;\n";
    s += "static uint8_t frame[" + prefix + "_FRAME_BYTES];\n";
    s += "static unsigned long frameStart;\n";
    s += "static uint32_t shownFor; /* the frame on the panel's time */\n";
    s += "/* The panel's RAM holds anything at power-up: the first frame goes whole. */\n"
         "static bool wholeFrame = true;\n\n";
    s += R"(static void sendCommands(const uint8_t *commands, uint8_t n) {
  Wire.beginTransmission(kPanelAddress);
  Wire.write((uint8_t)0x00);
  for (uint8_t i = 0; i < n; ++i) Wire.write(commands[i]);
  Wire.endTransmission();
}

/* Frame bytes first..last, page by page: a page's bytes are its columns. */
static void sendSpan(uint16_t first, uint16_t last) {
  for (uint8_t page = first / kWidth; page <= last / kWidth; ++page) {
    const uint16_t pageStart = (uint16_t)page * kWidth;
    uint16_t at = first > pageStart ? first : pageStart;
    const uint16_t end = last < pageStart + kWidth - 1 ? last : pageStart + kWidth - 1;
    const uint8_t column = (uint8_t)(at - pageStart + kColumnOffset);
    const uint8_t address[3] = {(uint8_t)(0xB0 | page), (uint8_t)(column & 0x0F),
                                (uint8_t)(0x10 | (column >> 4))};
    sendCommands(address, 3);
    while (at <= end) {
      Wire.beginTransmission(kPanelAddress);
      Wire.write((uint8_t)0x40);
      for (uint8_t k = 0; k < kChunk && at <= end; ++k) Wire.write(frame[at++]);
      Wire.endTransmission();
    }
  }
}

void setup() {
  Wire.begin();
  Wire.setClock(400000);
  sendCommands(kInit, sizeof kInit);
)";
    s += "  glyphex_stream_open(&stream, " + file.cArray.name + ", " + prefix + "_SIZE);\n";
    s += R"(  frameStart = micros();
}

void loop() {
  uint16_t first, last;
  GLYPHEX_PLAYER_MARK(1);
  const int result = glyphex_stream_next(&stream, frame);
  GLYPHEX_PLAYER_MARK(2);
  if (result == GLYPHEX_STREAM_END) {
    glyphex_stream_rewind(&stream);
    return;
  }
  if (result < 0) {
    for (;;) {
    } /* a damaged stream: keep the last good frame */
  }
  /* Decoded while the frame before is still on the panel (it has a copy):
   * at its time this frame only has to be sent. Each frame comes its own
   * time after the one before, so sending does not slow the clip down
   * until decoding and sending take longer than a frame; in microseconds,
   * whose sum over the frames is the clip's time exactly. */
  while (micros() - frameStart < shownFor) {
  }
  frameStart += shownFor;
  shownFor = glyphex_stream_duration_us(&stream);
#ifdef GLYPHEX_PLAYER_WHOLE_FRAMES
  wholeFrame = true; /* for comparison: every frame sent whole */
#endif
  if (wholeFrame) {
    sendSpan(0, sizeof frame - 1);
    wholeFrame = false;
  } else if (glyphex_stream_changed(&stream, &first, &last)) {
    sendSpan(first, last);
  }
  GLYPHEX_PLAYER_MARK(3);
}
)";
    return s;
}
