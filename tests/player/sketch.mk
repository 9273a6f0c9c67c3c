# Builds a sketch folder for an Arduino Uno (ATmega328P at 16 MHz), or the
# BOARD given (nano, pro-micro: the Leonardo's ATmega32U4 and USB core,
# mega2560), with the Arduino core, Wire and SPI as Debian's arduino-core-avr
# ships them, with the flags its boards.txt gives the IDE, and no IDE:
#   make -f sketch.mk SKETCH=dir/clip ELF=out.elf CORE=cache-dir [BOARD=uno] [MARKS=...]
# The core is compiled once into CORE (one a board) and archived; the
# sketch's own .ino is compiled with every warning as an error.
ARDUINO ?= /usr/share/arduino/hardware/arduino/avr
BOARD ?= uno
ifeq ($(BOARD),uno)
MCU := atmega328p
VARIANT := standard
BOARD_FLAGS := -DARDUINO_AVR_UNO
else ifeq ($(BOARD),nano)
MCU := atmega328p
VARIANT := eightanaloginputs
BOARD_FLAGS := -DARDUINO_AVR_NANO
else ifeq ($(BOARD),pro-micro)
MCU := atmega32u4
VARIANT := leonardo
BOARD_FLAGS := -DARDUINO_AVR_LEONARDO -DUSB_VID=0x2341 -DUSB_PID=0x8036 \
	'-DUSB_MANUFACTURER="Unknown"' '-DUSB_PRODUCT="Arduino Leonardo"'
else ifeq ($(BOARD),mega2560)
MCU := atmega2560
VARIANT := mega
BOARD_FLAGS := -DARDUINO_AVR_MEGA2560
else
$(error unknown BOARD $(BOARD): uno, nano, pro-micro or mega2560)
endif
COMMON := -mmcu=$(MCU) -DF_CPU=16000000L -DARDUINO=10807 $(BOARD_FLAGS) \
	-DARDUINO_ARCH_AVR -Os -g -ffunction-sections -fdata-sections -flto -fno-fat-lto-objects
INCLUDES := -I$(ARDUINO)/cores/arduino -I$(ARDUINO)/variants/$(VARIANT) \
	-I$(ARDUINO)/libraries/Wire/src -I$(ARDUINO)/libraries/SPI/src
CFLAGS := $(COMMON) -std=gnu11 -w
CXXFLAGS := $(COMMON) -std=gnu++11 -fpermissive -fno-exceptions -fno-threadsafe-statics -w
# The core's WString.cpp takes DECIMAL_DIG from <float.h>, which avr-gcc 5
# declares for C only.
CORE_CXXFLAGS := $(CXXFLAGS) -DDECIMAL_DIG=17

CORE_SOURCES := $(wildcard $(ARDUINO)/cores/arduino/*.c $(ARDUINO)/cores/arduino/*.cpp \
	$(ARDUINO)/cores/arduino/*.S) $(ARDUINO)/libraries/Wire/src/Wire.cpp \
	$(ARDUINO)/libraries/Wire/src/utility/twi.c $(ARDUINO)/libraries/SPI/src/SPI.cpp
CORE_OBJECTS := $(addprefix $(CORE)/,$(addsuffix .o,$(notdir $(CORE_SOURCES))))
INO := $(SKETCH)/$(notdir $(SKETCH)).ino

$(ELF): $(INO) $(wildcard $(SKETCH)/*.h) $(CORE)/core.a
	avr-g++ $(filter-out -w,$(CXXFLAGS)) -Wall -Wextra -Werror $(INCLUDES) -I$(SKETCH) \
		$(MARKS) -x c++ -c $(INO) -o $(ELF).o
	avr-gcc -mmcu=$(MCU) -Os -g -flto -fuse-linker-plugin -Wl,--gc-sections \
		$(ELF).o $(CORE)/core.a -lm -o $@

$(CORE)/core.a: $(CORE_OBJECTS)
	avr-gcc-ar rcs $@ $^

vpath %.c $(ARDUINO)/cores/arduino $(ARDUINO)/libraries/Wire/src/utility
vpath %.cpp $(ARDUINO)/cores/arduino $(ARDUINO)/libraries/Wire/src $(ARDUINO)/libraries/SPI/src
vpath %.S $(ARDUINO)/cores/arduino

$(CORE)/%.c.o: %.c | $(CORE)
	avr-gcc $(CFLAGS) $(INCLUDES) -c $< -o $@
$(CORE)/%.cpp.o: %.cpp | $(CORE)
	avr-g++ $(CORE_CXXFLAGS) $(INCLUDES) -c $< -o $@
$(CORE)/%.S.o: %.S | $(CORE)
	avr-gcc $(COMMON) -x assembler-with-cpp $(INCLUDES) -c $< -o $@
$(CORE):
	mkdir -p $@
