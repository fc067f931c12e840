#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace orvex::testing {

// The image-header fields of a 64-bit PE file that the executable's properties are about.
struct PeHeader {
  std::uint16_t machine = 0;
  std::uint16_t characteristics = 0;  // of the file header
  std::uint32_t symbolCount = 0;      // entries of the COFF symbol table: none once stripped
  std::uint16_t majorOsVersion = 0;
  std::uint16_t minorOsVersion = 0;
  std::uint16_t majorSubsystemVersion = 0;
  std::uint16_t minorSubsystemVersion = 0;
  std::uint16_t subsystem = 0;
  std::uint16_t dllCharacteristics = 0;
  std::uint64_t stackReserve = 0;
  std::uint64_t stackCommit = 0;
  std::uint32_t baseRelocationSize = 0;  // bytes of the base relocation table
};

// One leaf of the resource tree; only numeric types, names and languages are kept.
struct PeResource {
  std::uint32_t type = 0;
  std::uint32_t id = 0;
  std::uint32_t language = 0;
  std::vector<std::uint8_t> bytes;
};

struct PeImage {
  PeHeader header;
  // In table order; a long name ("/4") is read from the COFF string table and stays as it is
  // when there is none.
  std::vector<std::string> sectionNames;
  std::vector<PeResource> resources;  // in directory order
};

// Reads a PE32+ file. Errors name the structure that is missing or out of bounds.
std::expected<PeImage, std::string> readPeImage(std::span<const std::uint8_t> file);

}  // namespace orvex::testing
