// One album: its photos from the photo feed, one photo at a time by its number in the address's
// fragment, and the upload form aimed at this album.
(function () {
  "use strict";
  var aid = (/[?&]aid=(\d+)/.exec(location.search) || [null, "0"])[1];
  var photos = [];

  function textOf(item, name) {
    var node = item.getElementsByTagName(name)[0];
    return node ? node.textContent : "";
  }

  function local(url) {
    // The feed names the device's address; the page keeps to the address it was opened at.
    var at = url.indexOf("/album/");
    return at >= 0 ? url.substring(at) : url;
  }

  function showPhoto() {
    var n = parseInt(location.hash.substring(1), 10);
    var viewer = document.getElementById("viewer");
    if (isNaN(n) || n < 0 || n >= photos.length) {
      viewer.className = "hidden";
      return;
    }
    var photo = photos[n];
    viewer.className = "";
    document.getElementById("photo-title").textContent = photo.title;
    document.getElementById("photo").src = photo.large;
    document.getElementById("download").href = photo.large;
    document.getElementById("previous").href = "#" + Math.max(0, n - 1);
    document.getElementById("next").href = "#" + Math.min(photos.length - 1, n + 1);
  }

  function show(feed) {
    var list = document.getElementById("photos");
    var items = feed.getElementsByTagName("item");
    for (var i = 0; i < items.length; i++) {
      var enclosure = items[i].getElementsByTagName("enclosure")[0];
      var large = local(enclosure ? enclosure.getAttribute("url") : "");
      var thumbnail = local(textOf(items[i], "iphoto:thumbnail") || large);
      photos.push({ title: textOf(items[i], "title"), large: large });
      var li = document.createElement("li");
      var a = document.createElement("a");
      a.href = "#" + i;
      a.className = "photo";
      var img = document.createElement("img");
      img.src = thumbnail;
      img.alt = photos[i].title;
      a.appendChild(img);
      li.appendChild(a);
      list.appendChild(li);
    }
    showPhoto();
  }

  var form = document.getElementById("upload");
  form.action = "/album/photo/upload/" + aid;
  form.addEventListener("submit", function (event) {
    if (!document.getElementById("file").value) {
      document.getElementById("hint").className = "";
      event.preventDefault();
    }
  });
  document.getElementById("subscribe").href = "photo_files/rss.xml?aid=" + aid;
  document.getElementById("back").href = "#";
  window.addEventListener("hashchange", showPhoto);

  var request = new XMLHttpRequest();
  request.open("GET", "photo_files/rss.xml?aid=" + aid);
  request.onload = function () {
    if (request.status === 200 && request.responseXML) {
      show(request.responseXML);
    }
  };
  request.send();
})();
