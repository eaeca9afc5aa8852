#pragma once
// The mesh hut: a log cabin on a stone plinth, its logs crossing at the corners, a snow-laden
// gable roof over board edges, a stone chimney, a plank door in one gable end and a window in
// each long wall. Four parts with a texture each (logs, roof, stone, trim), named prefix +
// "_logs.psd" and so on. It stands on its origin, its ridge along x, its door facing +x.

#include <string>

#include "tools/lib/PropMesh.h"

namespace HutMesh {

PropMesh::Prop Make(const std::string& prefix);

}  // namespace HutMesh
