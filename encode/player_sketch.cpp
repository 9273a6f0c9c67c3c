/*
 * Generates the C and C++ text of programs that play a clip's stream on a small OLED: an Arduino
 * sketch over I2C or SPI, or a QMK keyboard module with its header. It also works out how large a
 * stream may be beside the sketch's own code in a board's flash. The generators join fixed raw
 * strings with the few values that vary, in the order the compiler needs, declarations before use.
 * The file-scope names the generated code occupies are mostly read back from that text, so the
 * list follows edits to the generators.
 */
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
    // The controller takes the number of rows less one: 64 rows give 0x3F, 32 give 0x1F.
    const std::string mux = hex2(height - 1);
    // The COM pin wiring differs with the glass: alternating for the taller panels, sequential up
    // to 32 rows.
    const std::string pins = height > 32 ? "0x12" : "0x02";
    // Lands in the middle of the list, so each variant must end in a comma and a space.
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
    // Display off comes first and display on last, so the panel stays dark while its settings
    // change. Over I2C the whole list goes in one transmission, which sendCommands does not split:
    // the longest, the SSD1306's, is 25 bytes and a control byte, within Wire's 32. Anything added
    // here has to keep within that.
    return "0xAE, 0xD5, 0x80, 0xA8, " + mux + ", 0xD3, 0x00, 0x40, " + supply +
           "0xA1, 0xC8, 0xDA, " + pins + ", 0x81, 0xCF, 0xD9, 0xF1, 0xDB, 0x40, 0xA4, 0xA6, 0xAF";
}

}  // namespace

// Returns 0 where there is no figure: no panel, or SPI with a panel other than the SSD1306. The
// SH1106 shares the SSD1306's I2C figure.
uint32_t playerCodeBytes(PlayerPanel panel, PlayerBus bus, PlayerBoard board) {
    if (panel == PlayerPanel::None) return 0;
    if (bus == PlayerBus::Spi && panel != PlayerPanel::Ssd1306) return 0;
    const auto& code = playerBoardInfo(board).playerCode;
    if (bus == PlayerBus::Spi) return code.spi;
    return panel == PlayerPanel::Ssd1309 ? code.ssd1309 : code.i2c;
}

// An empty result means that no board bounds the stream, which boundedByPlayer keeps apart from a
// budget of some number of bytes.
std::optional<uint32_t> playerBudgetOf(const StreamStyle& stream) {
    if (stream.player == PlayerPanel::None || stream.playerKind != PlayerKind::Arduino)
        return std::nullopt;
    return playerStreamBudget(stream.player, stream.playerBus, stream.board);
}

uint64_t boundedByPlayer(uint64_t maxBytes, const StreamStyle& stream) {
    const std::optional<uint32_t> budget = playerBudgetOf(stream);
    if (!budget) return maxBytes;
    // A maxBytes of 0 stands for no limit, so it must not enter the minimum, where it would win.
    // With a budget of 20000, both 0 and 50000 become 20000, while 15000 stays.
    return maxBytes == 0 ? *budget : std::min<uint64_t>(maxBytes, *budget);
}

uint32_t playerStreamBudget(PlayerPanel panel, PlayerBus bus, PlayerBoard board) {
    const PlayerBoardInfo& info = playerBoardInfo(board);
    // An Uno with an I2C SSD1306 has 32256 - 10100 = 22156 bytes left for the stream.
    const uint32_t left = info.sketchFlash - playerCodeBytes(panel, bus, board);
    // The measured boards are the AVR ones, where a single array has a ceiling of its own however
    // much flash is free: a Mega 2560 over I2C has 243202 bytes left but gets no more than
    // kAvrLargestArray. The 32-bit boards get all that is left.
    return info.measured && left > kAvrLargestArray ? kAvrLargestArray : left;
}

// None gives an empty string, not a null pointer, so the result can be appended to a std::string
// as it is.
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
// The line feed is left out because the callers pass single lines.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The length of the declaration's start at the line's start ("static ",
// "uint8_t ", ...), or 0.
size_t declarationStart(std::string_view line) {
    // The match is at column 0 only, which is what keeps indented locals out. The space in each
    // word stops "int" from matching "interval". Only the first word is measured: "static const
    // uint8_t kWidth" gives 7, and declaredName finds its way past the rest.
    for (const std::string_view word :
         {"static ", "void ", "bool ", "int ", "unsigned ", "const ", "volatile "})
        if (line.substr(0, word.size()) == word) return word.size();
    // uint8_t, uint16_t, ...: "uint", one or more word characters, a space.
    if (line.substr(0, 4) != "uint") return 0;
    size_t at = 4;
    while (at < line.size() && isWordChar(line[at])) ++at;
    // For "uint8_t frame[" the scan stops at 7 and the result is 8. A bare "uint " has nothing
    // after the four letters and gives 0.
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
        // Without a blank after it the word is a longer one, such as "defined", and not the
        // directive.
        if (at == blanks) return std::nullopt;
        const size_t name = at;
        while (at < line.size() && isWordChar(line[at])) ++at;
        if (at == name) return std::nullopt;
        return std::string(line.substr(name, at - name));
    }
    const size_t start = declarationStart(line);
    if (start == 0) return std::nullopt;
    // In "static const uint8_t kInit[] = {" the first stop is the bracket, and the word before it
    // is kInit. In "static void sendSpan(uint16_t first" it is the parenthesis, so the parameters
    // are never reached.
    const size_t stop = line.find_first_of("[=;(", start);
    if (stop == std::string_view::npos) return std::nullopt;
    // Blanks between the name and the stop are stepped over first, as in "kWidth = ", or the
    // backward scan for word characters would end at once with nothing.
    size_t end = stop;
    while (end > start && isBlank(line[end - 1])) --end;
    size_t begin = end;
    while (begin > start && isWordChar(line[begin - 1])) --begin;
    if (begin == end) return std::nullopt;
    return std::string(line.substr(begin, end - begin));
}

}  // namespace

// A scan by line, not a parser: it relies on the generators putting file-scope declarations at
// column 0, one to a line, and indenting everything inside functions. Names come back in the order
// of the text, repeats included; "void loop() {" gives loop.
std::vector<std::string> playerSketchFileScopeNames(const std::string& sketch) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at < sketch.size()) {
        size_t end = sketch.find('\n', at);
        // A last line without a line feed still counts; at then passes the size and the loop ends.
        if (end == std::string::npos) end = sketch.size();
        if (auto name = declaredName(std::string_view(sketch).substr(at, end - at)))
            names.push_back(std::move(*name));
        at = end + 1;
    }
    return names;
}

std::string playerSketchName(const std::string& dir) {
    std::filesystem::path folder = std::filesystem::absolute(dir).lexically_normal();
    // A trailing slash, or a plain "." made absolute and normalised, leaves an empty last part, so
    // the folder's name is that of the parent path: "out/clip/" gives clip.
    if (!folder.has_filename()) folder = folder.parent_path();
    return folder.filename().string();
}

// An empty result means the name is fine; otherwise it is the reason to show. "my-clip.2" passes,
// while "_clip" fails on its first character and "my clip" on the space.
std::string playerSketchNameProblem(const std::string& name) {
    // What the Arduino IDE and arduino-cli accept as a sketch's name.
    const auto alnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    // The empty test has to come before name[0] is looked at. The letters are compared as ASCII
    // ranges, so an accented letter is refused whatever the locale.
    if (!name.empty() && name.size() <= 63 && alnum(name[0]) &&
        std::all_of(name.begin(), name.end(),
                    [&](char c) { return alnum(c) || c == '_' || c == '.' || c == '-'; }))
        return {};
    return "the Arduino IDE opens only sketches whose folder is named with letters, digits, _, "
           "- and ., starting with a letter or digit, at most 63 long";
}

namespace {

// The sketch's transport for I2C: Wire, the panel's address, a control byte
// before each transmission's commands or data.
std::string i2cTransport(const OutputFile& file) {
    // Only the address varies between files, so only it is built here. The functions that use
    // kPanelAddress are fixed text in kI2cSend, which playerSketch adds further down.
    std::string s;
    s += "static const uint8_t kPanelAddress = " + hex2(file.stream.playerAddress) + ";\n";
    return s;
}

// Needs kWidth, kColumnOffset, kChunk, kInit and frame declared before it, and ends inside setup()
// for playerSketch to finish. The span is inclusive: bytes 100..300 at a width of 128 are columns
// 100..127 of page 0, all of page 1 and columns 0..44 of page 2. With a column offset of 2, page 0
// starts at column 102 (0x66), sent as B0 06 16. The panel moves on a column after each data byte,
// so the later chunks of a page need no new address.
const char kI2cSend[] = R"(static void sendCommands(const uint8_t *commands, uint8_t n) {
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

// Over SPI the data/command line says what the bytes are, so a page's span
// goes in one selection of the chip.
const char kSpiSend[] = R"(/* Bytes to the panel, commands with the data/command line low, data high. */
static void send(const uint8_t *bytes, uint16_t n, uint8_t data) {
  digitalWrite(kDataCommand, data ? HIGH : LOW);
  SPI.beginTransaction(kSpi);
  digitalWrite(kChipSelect, LOW);
  for (uint16_t i = 0; i < n; ++i) SPI.transfer(bytes[i]);
  digitalWrite(kChipSelect, HIGH);
  SPI.endTransaction();
}

/* Frame bytes first..last, page by page: a page's bytes are its columns. */
static void sendSpan(uint16_t first, uint16_t last) {
  for (uint8_t page = first / kWidth; page <= last / kWidth; ++page) {
    const uint16_t pageStart = (uint16_t)page * kWidth;
    const uint16_t at = first > pageStart ? first : pageStart;
    const uint16_t end = last < pageStart + kWidth - 1 ? last : pageStart + kWidth - 1;
    const uint8_t column = (uint8_t)(at - pageStart + kColumnOffset);
    const uint8_t address[3] = {(uint8_t)(0xB0 | page), (uint8_t)(column & 0x0F),
                                (uint8_t)(0x10 | (column >> 4))};
    send(address, 3, 0);
    send(frame + at, (uint16_t)(end - at + 1), 1);
  }
}

void setup() {
  pinMode(kChipSelect, OUTPUT);
  digitalWrite(kChipSelect, HIGH);
  pinMode(kDataCommand, OUTPUT);
  /* A reset pulse: the panel starts from its own defaults, whatever it held. */
  pinMode(kReset, OUTPUT);
  digitalWrite(kReset, HIGH);
  delay(1);
  digitalWrite(kReset, LOW);
  delay(1);
  digitalWrite(kReset, HIGH);
  delay(1);
  SPI.begin();
  send(kInit, sizeof kInit, 0);
)";

}  // namespace

// The result compiles only beside streamHeader and glyphex_stream.h. The stream header has to
// define the array under file.cArray.name, and the constant prefix followed by _WIDTH,
// _FRAME_BYTES and _SIZE, since the sketch names the clip's data through these.
std::string playerSketch(const OutputFile& file, const std::string& streamHeader) {
    const PlayerPanel panel = file.stream.player;
    const bool spi = file.stream.playerBus == PlayerBus::Spi;
    const std::string prefix = cConstantPrefix(file.cArray.name);
    const std::string size = std::to_string(file.frameWidth) + "x" + std::to_string(file.frameHeight);
    std::string s;
    if (spi)
        s += "/* Plays the clip in " + streamHeader + " on a " + playerPanelName(panel) + " " +
             size +
             " OLED over hardware SPI, in a loop at its frame rate. Written by Glyphex.\n"
             " * Needs only the Arduino core and SPI: open this folder in the Arduino IDE,\n"
             " * pick the board, upload. Wire the panel's D0 (clock) to the board's SCK, D1\n"
             " * (data in) to its MOSI, and CS, DC and RES to the pins below. */\n"
             "#include <Arduino.h>\n#include <SPI.h>\n";
    else
        s += "/* Plays the clip in " + streamHeader + " on a " + playerPanelName(panel) + " " +
             size + " OLED over I2C at " + hex2(file.stream.playerAddress) +
             ", in a loop at its frame rate. Written by Glyphex.\n"
             " * Needs only the Arduino core and Wire: open this folder in the Arduino IDE,\n"
             " * pick the board, upload. Wire the panel's SDA and SCL to the board's. */\n"
             "#include <Arduino.h>\n#include <Wire.h>\n";
    s += "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#endif\n"
         "/* The stream is in flash, which AVR and the ESP8266 read through\n"
         " * pgm_read_byte alone. */\n"
         "#if defined(__AVR__) || defined(ESP8266)\n"
         "#define GLYPHEX_STREAM_READ(p) pgm_read_byte(p)\n#endif\n";
    s += "/* The panel's page memory is the only layout this plays: the decoder's\n"
         " * other layouts stay out of the flash. */\n#define GLYPHEX_STREAM_PAGES_ONLY\n";
    // The defines above must stay ahead of this include, as they can only affect a decoder
    // compiled after them.
    s += "#include \"glyphex_stream.h\"\n#include \"" + streamHeader + "\"\n\n";
    s += "/* A test harness marks the steps of a frame: 1 before decoding, 2 after,\n"
         " * 3 once the panel has it. Nothing on a board. */\n"
         "#ifndef GLYPHEX_PLAYER_MARK\n#define GLYPHEX_PLAYER_MARK(step)\n#endif\n\n";
    if (spi)
        s += "/* An Uno's pins 10, 9 and 8; any free pins will do. */\n"
             "static const uint8_t kChipSelect = 10;\n"
             "static const uint8_t kDataCommand = 9;\n"
             "static const uint8_t kReset = 8;\n"
             "/* The panel takes up to 10 MHz; an Uno's SPI runs at half its clock at most. */\n"
             "static const SPISettings kSpi(8000000, MSBFIRST, SPI_MODE0);\n";
    else
        s += i2cTransport(file);
    s += std::string("/* ") +
         (panel == PlayerPanel::Sh1106
              ? "The SH1106's RAM is 132 columns wide; the glass shows columns 2..129."
              : "The panel's RAM is as wide as the glass.") +
         " */\n";
    // sendSpan adds this to every column address, so frame column 0 lands on the first column the
    // glass shows.
    s += "static const uint8_t kColumnOffset = " +
         std::string(panel == PlayerPanel::Sh1106 ? "2" : "0") + ";\n";
    // A uint8_t, as are the senders' page and column numbers, so a width above 255 would not fit.
    s += "static const uint8_t kWidth = " + prefix + "_WIDTH;\n";
    if (!spi)
        s += "/* Wire buffers 32 bytes a transmission: a control byte and 31 of data. */\n"
             "static const uint8_t kChunk = 31;\n";
    // Stays an ordinary array, not PROGMEM: the senders read it through plain pointers, which on
    // AVR reach RAM and not flash.
    s += "static const uint8_t kInit[] = {" + initCommands(panel, file.frameHeight) + "};\n\n";
    s += "static glyphex_stream stream;\n";
    s += "static uint8_t frame[" + prefix + "_FRAME_BYTES];\n";
    s += "static unsigned long frameStart;\n";
    // Starts at 0 like the other statics, so the wait in loop() ends at once for the first frame.
    s += "static uint32_t shownFor; /* the frame on the panel's time */\n";
    s += "static bool clockStarted;\n";
    s += "/* The panel's RAM holds anything at power-up: the first frame goes whole. */\n"
         "static bool wholeFrame = true;\n\n";
    // Both texts provide the same sendSpan(first, last) and leave setup() open after the panel's
    // start-up commands, so the lines that follow are the same for either bus.
    s += spi ? kSpiSend : kI2cSend;
    s += "  glyphex_stream_open(&stream, " + file.cArray.name + ", " + prefix + "_SIZE);\n";
    // Closes setup() first. With frames of 40 ms, the first is sent at once and the clock set to
    // T; the second is decoded early and sent at T + 40000 us, the third at T + 80000, however
    // long each took to send. The difference of unsigned times holds when micros() wraps. At the
    // stream's end loop() returns with shownFor untouched, so the last frame also gets its full
    // time before the first one follows.
    s += R"(}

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
  /* The clip's time starts once its first frame is on the panel: decoding
   * and sending that one whole are start-up, and the second frame's decoding
   * has the whole of the first frame's time. */
  if (!clockStarted) {
    frameStart = micros();
    clockStarted = true;
  }
  GLYPHEX_PLAYER_MARK(3);
}
)";
    return s;
}

// The instructions repeat names that qmkModuleSource writes: glyphex_anim_render,
// GLYPHEX_ANIM_OWN_HOOKS and the file glyphex_anim.c. A change to one has to be made in both.
std::string qmkModuleHeader(const OutputFile& file, const std::string& streamHeader) {
    // A square frame counts as landscape. The size is printed with the longer side first, so a
    // clip of 32 by 128 is described as a portrait one for a 128x32 OLED.
    const bool portrait = file.frameHeight > file.frameWidth;
    std::string s;
    s += "/* glyphex_anim.h: plays the clip in " + streamHeader + " on a QMK keyboard's " +
         std::to_string(std::max(file.frameWidth, file.frameHeight)) + "x" +
         std::to_string(std::min(file.frameWidth, file.frameHeight)) + " OLED, " +
         (portrait ? "portrait" : "landscape") +
         ", in a loop at its frame rate,\n"
         " * through QMK's OLED driver. Written by Glyphex.\n"
         " *\n"
         " * Copy this folder's files into the keymap's folder and add to its rules.mk:\n"
         " *     OLED_ENABLE = yes\n"
         " *     SRC += glyphex_anim.c\n"
         " * The module is then the keymap's oled_task_user and oled_init_user. A keymap\n"
         " * with its own defines GLYPHEX_ANIM_OWN_HOOKS in its config.h, calls\n"
         " * glyphex_anim_render() from its oled_task_user and turns the panel itself (" +
         (portrait ? "OLED_ROTATION_90 or OLED_ROTATION_270" : "OLED_ROTATION_0 or OLED_ROTATION_180") +
         ").\n"
         " */\n"
         "#ifndef GLYPHEX_ANIM_H\n#define GLYPHEX_ANIM_H\n\n"
         "/* Puts the frame due now into the driver's buffer, only the bytes it changed;\n"
         " * the driver sends them. Call it as often as the keyboard's loop allows. */\n"
         "void glyphex_anim_render(void);\n\n"
         "#endif /* GLYPHEX_ANIM_H */\n";
    return s;
}

std::string qmkModuleSource(const OutputFile& file, const std::string& streamHeader) {
    const bool portrait = file.frameHeight > file.frameWidth;
    const std::string prefix = cConstantPrefix(file.cArray.name);
    std::string s;
    s += "/* glyphex_anim.c: plays the clip in " + streamHeader +
         " through QMK's OLED driver (glyphex_anim.h says how to\n"
         " * build it). Written by Glyphex. */\n";
    // Comes first because the rest leans on it: the timer, the OLED calls and OLED_MATRIX_SIZE,
    // which the size check below looks at.
    s += "#include \"quantum.h\"\n";
    s += "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n"
         "#define GLYPHEX_STREAM_READ(p) pgm_read_byte(p)\n#endif\n";
    s += "#include \"glyphex_stream.h\"\n#include \"" + streamHeader +
         "\"\n#include \"glyphex_anim.h\"\n\n";
    // Has to follow the include of the stream header: in an #if, a name not yet defined counts as
    // 0 and the sizes would never agree. A clip of another size then stops the build, instead of
    // writing past the driver's buffer or filling part of it.
    s += "/* The driver's buffer is the panel's page memory, " + std::string(portrait ? "turned" : "as it is") +
         ": the frames' own layout. */\n"
         "#if defined(OLED_MATRIX_SIZE) && OLED_MATRIX_SIZE != " +
         prefix + "_FRAME_BYTES\n"
         "#error \"the clip's frames are not the size of this keyboard's OLED buffer\"\n"
         "#endif\n\n";
    s += "/* A test harness marks the steps of a frame: 1 before decoding, 2 after,\n"
         " * 3 once the buffer has it. Nothing on a keyboard. */\n"
         "#ifndef GLYPHEX_PLAYER_MARK\n#define GLYPHEX_PLAYER_MARK(step)\n#endif\n\n";
    s += "static glyphex_stream glyphex_anim_stream;\n";
    s += "static uint8_t glyphex_anim_frame[" + prefix + "_FRAME_BYTES];\n";
    // State 0 lasts from power-up to the first decoded frame, and the stream is opened on the
    // first call, so a keymap needs no set-up call of its own. State 2 is final: later calls
    // return at once.
    s += R"(/* When the frame on show began, and how long it lasts, in milliseconds. */
static uint32_t glyphex_anim_start;
static uint16_t glyphex_anim_shown_ms;
/* 0 before the first frame, 1 playing, 2 stopped on a damaged stream. */
static uint8_t glyphex_anim_state;

void glyphex_anim_render(void) {
  const uint32_t now = timer_read32();
  uint16_t first, last, i;
  int result;
  if (glyphex_anim_state == 0) {
)";
    s += "    if (glyphex_stream_open(&glyphex_anim_stream, " + file.cArray.name + ", " + prefix +
         "_SIZE) != 0) {\n";
    // With 40 ms frames and a start of 1000, a call at 1043 moves the start to 1040, so the next
    // frame is due at 1080, not 1083. A call at 5000 would then be 3920 ms behind and starts
    // afresh from 5000. A smaller lag is made up one frame a call. At the stream's end it rewinds
    // and decodes just once more, so a stream without frames ends in state 2 instead of looping.
    // The copy loop tests after writing, since last is inclusive.
    s += R"(      glyphex_anim_state = 2;
      return;
    }
    glyphex_anim_start = now;
    glyphex_anim_shown_ms = 0;
  } else if (glyphex_anim_state != 1 ||
             (uint32_t)(now - glyphex_anim_start) < glyphex_anim_shown_ms) {
    return;
  } else {
    /* Each frame its own time after the one before, so the clip keeps its
     * time whatever the keyboard's loop costs; far behind (the keyboard slept),
     * it starts again from now rather than rushing. */
    glyphex_anim_start += glyphex_anim_shown_ms;
    if ((uint32_t)(now - glyphex_anim_start) > 1000u) glyphex_anim_start = now;
  }
  GLYPHEX_PLAYER_MARK(1);
  result = glyphex_stream_next(&glyphex_anim_stream, glyphex_anim_frame);
  if (result == GLYPHEX_STREAM_END) {
    glyphex_stream_rewind(&glyphex_anim_stream);
    result = glyphex_stream_next(&glyphex_anim_stream, glyphex_anim_frame);
  }
  GLYPHEX_PLAYER_MARK(2);
  if (result != GLYPHEX_STREAM_FRAME) {
    glyphex_anim_state = 2; /* a damaged stream: the last good frame stays */
    return;
  }
  glyphex_anim_shown_ms = glyphex_stream_duration_ms(&glyphex_anim_stream);
  if (glyphex_anim_state == 0) {
    /* The buffer holds whatever was drawn before: the first frame goes whole. */
    glyphex_anim_state = 1;
    first = 0;
    last = (uint16_t)(sizeof glyphex_anim_frame - 1u);
  } else if (!glyphex_stream_changed(&glyphex_anim_stream, &first, &last)) {
    GLYPHEX_PLAYER_MARK(3);
    return;
  }
  for (i = first;; ++i) {
    oled_write_raw_byte((char)glyphex_anim_frame[i], i);
    if (i == last) break;
  }
  GLYPHEX_PLAYER_MARK(3);
}

#ifndef GLYPHEX_ANIM_OWN_HOOKS
bool oled_task_user(void) {
  glyphex_anim_render();
  return false; /* the keyboard's own drawing stays off the panel */
}

/* The keyboard's flip (180 degrees) kept, )";
    // The mask keeps only the half turn from the keyboard's rotation. For portrait, 0 becomes 90
    // and 180 becomes 270, as QMK's value for 270 is those of 180 and 90 combined; for landscape,
    // 0 and 180 stay as they are.
    s += portrait ? "turned a quarter for the portrait frames. */\n"
                    "oled_rotation_t oled_init_user(oled_rotation_t rotation) {\n"
                    "  return (oled_rotation_t)((rotation & OLED_ROTATION_180) | OLED_ROTATION_90);\n"
                    "}\n"
                  : "not turned: the frames are landscape. */\n"
                    "oled_rotation_t oled_init_user(oled_rotation_t rotation) {\n"
                    "  return (oled_rotation_t)(rotation & OLED_ROTATION_180);\n"
                    "}\n";
    // Ends the GLYPHEX_ANIM_OWN_HOOKS condition opened in the text above, so the two hooks are
    // left out together.
    s += "#endif\n";
    return s;
}

std::vector<std::string> playerFileScopeNames() {
    OutputFile file;
    file.cArray.name = "x";
    file.frameWidth = 128;
    file.frameHeight = 32;
    file.stream.player = PlayerPanel::Ssd1306;
    std::vector<std::string> names = playerSketchFileScopeNames(playerSketch(file, "x.h"));
    file.stream.playerBus = PlayerBus::Spi;
    for (std::string& name : playerSketchFileScopeNames(playerSketch(file, "x.h")))
        names.push_back(std::move(name));
    // The scan finds oled_task_user by its leading "bool", but a line starting with
    // oled_rotation_t is no declaration it knows, and a function that is merely called is not seen
    // at all. Hence the two names added by hand.
    for (std::string& name : playerSketchFileScopeNames(qmkModuleSource(file, "x.h")))
        names.push_back(std::move(name));
    // What the module defines and calls of QMK's beside the oled_ names,
    // which are all the OLED driver's.
    for (const char* name : {"oled_init_user", "timer_read32"}) names.emplace_back(name);
    // unique drops only neighbouring repeats, so the sort has to come first. There are many: both
    // sketches declare setup, loop, frame and others.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
