#pragma once

// Recurrence networks: the measures of the graph whose adjacency matrix is the recurrence plot
// without its main diagonal (vectors are nodes, recurrences are edges).

#include "network/cross_network.hpp"       // cross_network
#include "network/network_measures.hpp"    // NetworkOptions, NetworkMeasures, NetworkDegrees
#include "network/recurrence_network.hpp"  // network, joint_network, network_degrees
