"""rpcover.network against networkx on the same adjacency: the package's recurrence plot with
the cells |i - j| < theiler cleared, read by networkx as a graph."""

import math
import warnings

import networkx as nx
import numpy as np
import pytest

import rpcover


def adjacency(plot, theiler=1):
    """Returns the plot without its loops and the pairs closer in time than the window."""
    i, j = np.indices(plot.shape)
    return plot & (np.abs(i - j) >= theiler)


def networkx_measures(a, betweenness):
    """Returns the global and per-node measures of the graph of adjacency `a` by networkx,
    unreachable pairs left out of the path length and the diameter."""
    g = nx.from_numpy_array(a.astype(np.int64))
    distances = [d for s, row in nx.all_pairs_shortest_path_length(g) for t, d in row.items()
                 if s != t]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # networkx warns where the coefficient is NaN
        assortativity = nx.degree_assortativity_coefficient(g)
    components = [len(c) for c in nx.connected_components(g)]
    n = len(a)
    glob = {"n": n, "edges": g.number_of_edges(), "edge_density": nx.density(g),
            "transitivity": nx.transitivity(g), "clustering": nx.average_clustering(g),
            "average_path_length": np.mean(distances) if distances else math.nan,
            "diameter": max(distances, default=0), "connected_pairs": len(distances) // 2,
            "components": len(components), "largest_component": max(components),
            "assortativity": assortativity}
    ordered = lambda d: np.array([d[v] for v in range(n)])  # noqa: E731
    nodes = {"degree": ordered(dict(g.degree())), "local_rate": ordered(nx.degree_centrality(g)),
             "clustering": ordered(nx.clustering(g)),
             "closeness": ordered(nx.closeness_centrality(g))}
    if betweenness:
        nodes["betweenness"] = ordered(nx.betweenness_centrality(g))
    return glob, nodes


def expect_networkx(result, a, betweenness=True):
    glob, nodes = networkx_measures(a, betweenness)
    for name, value in glob.items():
        if isinstance(value, float) and math.isnan(value):
            assert math.isnan(result[name]), name
        else:
            assert result[name] == pytest.approx(value, rel=1e-12, abs=1e-14), name
    assert set(result.nodes) == set(nodes)
    for name, values in nodes.items():
        np.testing.assert_allclose(result.nodes[name], values, rtol=1e-12, atol=1e-14,
                                   err_msg=name)
    assert result.nodes.degree.dtype == np.int64


def clusters(rng):
    """Three tight groups far apart, visited in turn: a graph of several components."""
    return np.concatenate([c + 0.05 * rng.random(40) for c in (0.0, 5.0, 10.0)])[
        rng.permutation(120)]


CASES = {
    "random, m = 3": (lambda rng: rng.random(202), dict(dimension=3, eps=0.3)),
    "random, rate, maximum norm": (lambda rng: rng.random(150),
                                   dict(dimension=2, norm="maximum", rate=0.08)),
    "integers with ties, le": (lambda rng: rng.integers(0, 5, 160).astype(float),
                               dict(dimension=2, norm="manhattan", eps=1, le=True)),
    "several components": (clusters, dict(eps=0.02)),
    "Theiler window 5": (lambda rng: np.cumsum(rng.normal(size=120)),
                         dict(dimension=2, delay=2, eps=1.5, theiler=5)),
    "empty graph": (lambda rng: np.arange(50.0), dict(eps=0.5)),
    "full graph": (lambda rng: rng.random(40), dict(eps=2.0)),
}


@pytest.mark.parametrize("name", CASES)
def test_every_measure_equals_networkx(name, rng):
    make, kwargs = CASES[name][0], dict(CASES[name][1])
    x = make(rng)
    r = rpcover.network(x, betweenness=True, **kwargs)
    theiler = kwargs.pop("theiler", 1)
    plot = rpcover.recurrence_plot(x, theiler=theiler, **kwargs)
    expect_networkx(r, adjacency(plot, theiler))


@pytest.mark.parametrize("n", [63, 64, 65, 127, 128, 129, 300])
def test_sizes_around_word_edges_equal_networkx(n, rng):
    x = np.cumsum(rng.normal(size=n))
    r = rpcover.network(x, eps=1.0, betweenness=n < 300)
    expect_networkx(r, adjacency(rpcover.recurrence_plot(x, eps=1.0)), betweenness=n < 300)
    assert "betweenness" in r.nodes if n < 300 else "betweenness" not in r.nodes


def test_joint_network_is_the_network_of_the_joint_plot(rng):
    x, y = rng.random(130), np.sin(np.arange(130) / 5) + 0.1 * rng.random(130)
    r = rpcover.network(x, y, eps_std=0.5, betweenness=True)
    assert len(r.eps) == 2 and r.parameters["plot"] == "joint"
    expect_networkx(r, adjacency(rpcover.joint_recurrence_plot(x, y, eps_std=0.5)))


def test_result_reads_as_mapping_attributes_and_plain_data(rng):
    r = rpcover.network(rng.random(80), rate=0.1)
    assert list(r)[:3] == ["n", "eps", "rate"]
    assert [k for k in r if k in rpcover.NETWORK_MEASURES] == list(rpcover.NETWORK_MEASURES)
    assert r.parameters["betweenness"] is False and r.parameters["target_rate"] == 0.1
    rows = r.nodes.rows()
    assert len(rows) == 80 and list(rows[3]) == ["node", "degree", "local_rate", "clustering",
                                                 "closeness"]
    assert rows[3]["degree"] == r.nodes.degree[3]
    assert '"transitivity": ' in r.to_json()
    with pytest.raises(AttributeError):
        r.edges = 0


@pytest.mark.parametrize("call, error, words", [
    (lambda x: rpcover.network(x, eps=1, theiler=0), ValueError, "theiler"),
    (lambda x: rpcover.network(x, eps=1, betweenness="yes"), TypeError, "betweenness"),
    (lambda x: rpcover.network(x, x[:50], eps=1), ValueError, "as many vectors"),
    (lambda x: rpcover.network(x, eps=1, dimension=0), ValueError, "dimension"),
    (lambda x: rpcover.network(np.zeros(30000), eps=1), ValueError, "memory limit"),
])
def test_bad_arguments_name_the_problem(call, error, words, rng):
    with pytest.raises(error, match=words):
        call(rng.random(60))
