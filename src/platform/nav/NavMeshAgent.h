#pragma once
// NavMeshAgent: walks its object over the navigation mesh to a destination. SetDestination asks
// for a path (NavMesh::CalculatePath with the agent's area mask); every frame the agent moves
// along the corners at `speed` units per second (scaled time), turns towards its heading at
// `angularSpeed` degrees per second when updateRotation is on, and stops once the remaining path
// is no longer than stoppingDistance. A partial path is walked to its end; an invalid one leaves
// the agent without a path.
#include <vector>

#include "platform/nav/NavMesh.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class NavMeshAgent : public Behaviour {
    TESSARY_COMPONENT(NavMeshAgent, Behaviour)

public:
    float speed = 3.5f;
    float angularSpeed = 120.0f;
    float stoppingDistance = 0.0f;
    int areaMask = NavMesh::AllAreas;
    bool updateRotation = true;
    bool isStopped = false;

    // False (and no path) when no path, not even a partial one, leads there.
    bool SetDestination(const Vector3& target);
    const Vector3& destination() const { return destination_; }
    void ResetPath();
    bool hasPath() const { return !path_.corners().empty(); }
    NavMeshPathStatus pathStatus() const { return path_.status(); }
    const NavMeshPath& path() const { return path_; }
    // Along the path from the agent's position; 0 without a path.
    float remainingDistance() const;
    const Vector3& velocity() const { return velocity_; }
    // The agent moves by `seconds` as a frame of that length does.
    void Advance(float seconds);

    static void Reflect(ClassBuilder<NavMeshAgent>& c);

protected:
    void Update() override;

private:
    NavMeshPath path_;
    std::size_t next_ = 1;
    Vector3 destination_;
    Vector3 velocity_;
};

}  // namespace tessary
