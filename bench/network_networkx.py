"""Times networkx on the graph of the network benchmark, beside rpcover's figures.

    RPCOVER_NETWORK_EDGES=/tmp/lorenz.edges build/dev/bench/network_bench \
        --benchmark_filter='BM_NetworkLorenz/10000/0/1'
    python3 bench/network_networkx.py /tmp/lorenz.edges [SOURCES]

The measures that search from every source (path length, diameter, closeness, betweenness) are
timed from SOURCES sources (default 20) and scaled to N, their cost being a sum over sources.
"""

import sys
import time

import networkx as nx


def timed(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def main():
    graph = nx.read_edgelist(sys.argv[1], nodetype=int)
    sources = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    n = graph.number_of_nodes()
    picked = list(graph.nodes)[:sources]
    # Each figure is printed as soon as it is measured, so that a run stopped early still says
    # how far it got.
    whole = 0.0
    for name, run in [("transitivity", lambda: nx.transitivity(graph)),
                      ("clustering", lambda: nx.clustering(graph)),
                      ("assortativity", lambda: nx.degree_assortativity_coefficient(graph)),
                      ("components", lambda: nx.number_connected_components(graph))]:
        seconds = timed(run)
        whole += seconds
        print(f"{name:14s} {seconds:10.2f} s", flush=True)
    per_source = timed(
        lambda: [nx.single_source_shortest_path_length(graph, s) for s in picked]) / sources
    # Path length, diameter and closeness: one search from every source each.
    print(f"{'paths (x3)':14s} {3 * per_source * n:10.2f} s (from {sources} sources)", flush=True)
    print(f"{'all but betw.':14s} {whole + 3 * per_source * n:10.2f} s", flush=True)
    betweenness = timed(lambda: nx.betweenness_centrality_subset(
        graph, picked, list(graph.nodes))) / sources
    print(f"{'betweenness':14s} {betweenness * n:10.2f} s (from {sources} sources)")

if __name__ == "__main__":
    main()
