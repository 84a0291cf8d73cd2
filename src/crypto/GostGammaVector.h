#pragma once

#include "crypto/GostCounter.h"
#include "crypto/GostCycle.h"

#include <cstddef>
#include <cstdint>

// The vector paths of the gamma. Each takes `passes` times its number of blocks, whole, and
// leaves the counter where the last of them left it. They may only run where the processor has
// them (ProcessorHasGostPath); elsewhere they do nothing.
constexpr std::size_t kAvx2GammaBlocks = 96;
void ApplyGammaAvx2(const GostNibbleTables& tables, const GostKey& key, GostCounter& counter, std::uint8_t* data,
                    std::size_t passes);

constexpr std::size_t kAvx512GammaBlocks = 64;
void ApplyGammaAvx512(const GostNibbleTables& tables, const GostKey& key, GostCounter& counter, std::uint8_t* data,
                      std::size_t passes);

// The gamma's two words leave a register of `lanes` words interleaved by the unpack
// instructions, which work inside 128-bit halves: the low unpack gives the blocks of words 0, 1,
// 4, 5, ..., the high one those of words 2, 3, 6, 7, .... So the counter of block
// BlockOfLane(lane) goes into that lane, and the two results are whole consecutive blocks.
constexpr std::size_t BlockOfLane(std::size_t lane, std::size_t lanes) {
  return (lane % 4 < 2 ? 0 : lanes / 2) + 2 * (lane / 4) + lane % 2;
}

// How far each lane's counter is ahead of the counter before a pass of `blocks` (in registers of
// `lanes` words, as above), for a pass in which X1 does not carry.
inline void FillLaneSteps(std::size_t blocks, std::size_t lanes, std::uint32_t* ahead0, std::uint32_t* ahead1) {
  for (std::size_t lane = 0; lane < blocks; ++lane) {
    const auto steps = static_cast<std::uint32_t>(lane - lane % lanes + BlockOfLane(lane % lanes, lanes) + 1);
    ahead0[lane] = steps * kCounterStepX0;
    ahead1[lane] = steps * kCounterStepX1;
  }
}

// The counter values of `blocks` consecutive steps after `counter`, in the lanes of registers
// of `lanes` words (16 at most) as above, and the counter after the last of them. `blocks` is a
// multiple of `lanes`.
inline void FillCounterLanes(GostCounter& counter, std::size_t blocks, std::size_t lanes, std::uint32_t* x0,
                             std::uint32_t* x1) {
  for (std::size_t base = 0; base < blocks; base += lanes) {
    std::uint32_t step0[16];
    std::uint32_t step1[16];
    for (std::size_t block = 0; block < lanes; ++block) {
      counter[0] = StepCounterX0(counter[0]);
      counter[1] = StepCounterX1(counter[1]);
      step0[block] = counter[0];
      step1[block] = counter[1];
    }
    for (std::size_t lane = 0; lane < lanes; ++lane) {
      x0[base + lane] = step0[BlockOfLane(lane, lanes)];
      x1[base + lane] = step1[BlockOfLane(lane, lanes)];
    }
  }
}
