// The simulator's factory matrix read through the host's key model: every key
// of the key view must come out as the key it is drawn as.
#include "model/key_matrix.h"
#include "model/key_table.h"
#include "model/lighting/key_positions.h"
#include "sim/sim_keyboard.h"

#include <gtest/gtest.h>
#include <set>

namespace qv71t::sim {
namespace {

TEST(SimDefaultMatrixIdentityTest, HostReadsEveryKeyViewKeyAtItsPosition) {
    for (SimModel model : {SimModel::Keys126, SimModel::Keys128}) {
        const std::vector<std::uint8_t> matrix = defaultKeyMatrix(model);
        std::set<model::KeyId> identities;
        for (int p = 0; p < keyCountOf(model); ++p) {
            const model::KeyId id = model::keyIdOfDefaultEntry(
                model::matrixEntryAt(matrix, static_cast<std::size_t>(p)));
            if (id != 0) {
                EXPECT_TRUE(identities.insert(id).second) << "two positions are key " << id;
            }
        }
        for (const model::KeyPosition& key : model::keyPositionTable()) {
            const model::KeyId id = model::keyIdOfDefaultEntry(
                model::matrixEntryAt(matrix, static_cast<std::size_t>(key.position())));
            EXPECT_EQ(model::keyIdToRow(id), key.slot) << key.legend << " at " << key.position();
        }
        // The G-keys are extra keys 1..9, i.e. slots 256..264.
        for (int n = 1; n <= model::kGKeyCount; ++n) {
            EXPECT_TRUE(identities.count(static_cast<model::KeyId>(511 + n))) << "G" << n;
        }
        EXPECT_TRUE(identities.count(0x120)) << "Mute";
        EXPECT_TRUE(identities.count(0x15F)) << "Sleep";
        EXPECT_EQ(identities.count(0x209) + identities.count(0x20A),
                  model == SimModel::Keys128 ? 2u : 0u);
    }
}

} // namespace
} // namespace qv71t::sim
